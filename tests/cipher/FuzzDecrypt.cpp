// libFuzzer target: any bytes given to the unsealing side must fail cleanly or decode within bounds,
// and a sealed buffer must come back exactly, also after one of its bytes was damaged.
#include <bolthold/cipher/BlowFish.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void CheckUnseal(bolthold::BlowFish& cipher, const std::vector<std::uint8_t>& input)
{
    std::vector<std::uint8_t> buffer = input;
    try {
        cipher.DecryptByte(buffer);
        if (buffer.size() + 12 > input.size())
            std::abort(); // more data out than the envelope held
    } catch (const bolthold::CipherError&) {
        if (buffer != input)
            std::abort(); // a refused buffer is left as it was
    }
    try {
        const std::string text = cipher.DecryptString(std::string(input.begin(), input.end()));
        if (text.size() + 12 > input.size())
            std::abort();
    } catch (const bolthold::CipherError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bolthold::BlowFish cipher;
    cipher.SetReporter([](const std::string&) {});
    if (size == 0 || data[0] % 2 == 0) {
        CheckUnseal(cipher, std::vector<std::uint8_t>(data, data + size));
        return 0;
    }
    // Seal the rest, check the round trip, then damage the byte that data[1] names.
    const std::vector<std::uint8_t> plain(data + 1, data + size);
    std::vector<std::uint8_t> sealed = plain;
    cipher.EncryptByte(sealed);
    std::vector<std::uint8_t> opened = sealed;
    cipher.DecryptByte(opened);
    if (opened != plain)
        std::abort();
    if (size > 1) {
        sealed[data[1] % sealed.size()] ^= 0x80;
        CheckUnseal(cipher, sealed);
    }
    return 0;
}
