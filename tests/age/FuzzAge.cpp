// libFuzzer target: any bytes given to the decryptor end in an AgeError or a complete payload no
// larger than the input, never a crash or a hang; and a file written here, with one bit changed
// anywhere, never opens.
#include <bolthold/age/Age.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace bolthold::age;

namespace {

// The key of the public test vectors, so that the seeds (fuzz-seeds/, taken from them) open.
const X25519Identity& FuzzIdentity()
{
    static const X25519Identity identity =
        X25519Identity::Parse("AGE-SECRET-KEY-1EGTZVFFV20835NWYV6270LXYVK2VKNX2MMDKWYKLMGR48UAWX40Q2P2LM0");
    return identity;
}

void OpenAnything(const std::uint8_t* data, std::size_t size)
{
    try {
        SpanSource source({data, size});
        Decryptor decryptor(source, FuzzIdentity());
        std::size_t total = 0;
        for (auto chunk = decryptor.NextChunk(); !chunk.empty(); chunk = decryptor.NextChunk())
            total += chunk.size();
        if (!decryptor.Complete() || total > size)
            std::abort();
    } catch (const AgeError&) {
    }
}

// data[0] == 0xff: seal the rest, check the round trip, then flip the bit data[1..2] names.
void ChangeOneBit(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> plain(data + std::min<std::size_t>(size, 3), data + size);
    std::vector<std::uint8_t> file = Encrypt(plain, FuzzIdentity().Recipient());
    if (Decrypt(file, std::span(&FuzzIdentity(), 1)) != plain)
        std::abort();
    if (size < 3)
        return;
    const std::size_t bit = (static_cast<std::size_t>(data[1]) << 8 | data[2]) % (file.size() * 8);
    file[bit / 8] ^= static_cast<std::uint8_t>(1U << (bit % 8));
    try {
        (void)Decrypt(file, std::span(&FuzzIdentity(), 1));
        std::abort(); // a changed file opened
    } catch (const AgeError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0 && data[0] == 0xff)
        ChangeOneBit(data, size);
    else
        OpenAnything(data, size);
    return 0;
}
