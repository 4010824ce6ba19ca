// libFuzzer target: any bytes given to the unsealing side must fail cleanly or decode within bounds.
#include <bolthold/cipher/BlowFish.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bolthold::BlowFish cipher;
    cipher.SetReporter([](const std::string&) {});
    std::vector<std::uint8_t> buffer(data, data + size);
    try {
        cipher.DecryptByte(buffer);
        if (buffer.size() + 12 > size)
            std::abort(); // more data out than the envelope held
    } catch (const bolthold::CipherError&) {
        if (buffer != std::vector<std::uint8_t>(data, data + size))
            std::abort(); // a refused buffer is left as it was
    }
    try {
        const std::string text = cipher.DecryptString(std::string(reinterpret_cast<const char*>(data), size));
        if (text.size() + 12 > size)
            std::abort();
    } catch (const bolthold::CipherError&) {
    }
    return 0;
}
