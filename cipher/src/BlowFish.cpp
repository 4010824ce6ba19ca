#include <bolthold/cipher/AddedFeatures.h>
#include <bolthold/cipher/BlowFish.h>

#include "FileIo.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <future>
#include <system_error>

namespace bolthold {

namespace {

// clang-format off
constexpr std::uint32_t PiWords[1042] = {
#include "PiWords.inc"
};
// clang-format on

// The class's own arrangement: S-box entry n (box n / 256, entry n % 256) takes S-box word
// (n * 421 + 155) mod 1024 of the standard table. The multiplier is odd, so every word is used once.
constexpr std::uint32_t OwnOrder(std::uint32_t n)
{
    return (n * 421u + 155u) & 1023u;
}

// Word access for the hot loops: one load and a byte swap, where the helpers of AddedFeatures (which
// the tests hold these to) go byte by byte and compilers do not always merge them.
inline std::uint32_t ByteSwap(std::uint32_t word) noexcept
{
#ifdef _MSC_VER
    return _byteswap_ulong(word);
#else
    return __builtin_bswap32(word);
#endif
}

inline std::uint32_t LoadBig(const std::uint8_t* buffer, std::size_t offset) noexcept
{
    std::uint32_t word;
    std::memcpy(&word, buffer + offset, sizeof word);
    if constexpr (std::endian::native == std::endian::little)
        word = ByteSwap(word);
    return word;
}

inline void StoreBig(std::uint32_t word, std::uint8_t* buffer, std::size_t offset) noexcept
{
    if constexpr (std::endian::native == std::endian::little)
        word = ByteSwap(word);
    std::memcpy(buffer + offset, &word, sizeof word);
}

constexpr std::size_t FileChunk = std::size_t{4} << 20; // a multiple of the block size

std::uint64_t EnvelopeSize(std::uint64_t length)
{
    return (length + BlowFish::HeaderSize + BlowFish::BlockSize - 1) / BlowFish::BlockSize *
           BlowFish::BlockSize;
}

void StoreWordLittleEndian(std::uint32_t word, std::uint8_t* buffer)
{
    for (int i = 0; i < 4; ++i)
        buffer[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

std::uint32_t LoadWordLittleEndian(const std::uint8_t* buffer)
{
    return std::uint32_t{buffer[0]} | std::uint32_t{buffer[1]} << 8 | std::uint32_t{buffer[2]} << 16 |
           std::uint32_t{buffer[3]} << 24;
}

// Two random words 0..2147483647 from the operating system and the data length, little-endian.
void WriteHeader(std::uint8_t* header, std::uint64_t length)
{
    std::uint32_t words[2];
    detail::SystemRandom(words, sizeof words);
    StoreWordLittleEndian(words[0] & 0x7FFFFFFFu, header);
    StoreWordLittleEndian(words[1] & 0x7FFFFFFFu, header + 4);
    StoreWordLittleEndian(static_cast<std::uint32_t>(length), header + 8);
}

} // namespace

CipherError::CipherError(std::int32_t number, const std::string& description)
    : std::runtime_error(description), number_(number)
{
}

// Raises the progress event at most once per whole percent, on block boundaries.
class BlowFish::Progress
{
public:
    Progress(const BlowFish& owner, std::uint64_t total) : owner_(owner), total_(total) {}

    void At(std::uint64_t offset)
    {
        if (static_cast<double>(offset) < next_)
            return;
        const double pct = std::floor(static_cast<double>(offset) / static_cast<double>(total_) * 100.0);
        // nearbyint rounds halves to even under the default rounding mode
        next_ = std::nearbyint(static_cast<double>(total_) * ((pct + 1.0) / 100.0) + 1.0);
        last_ = static_cast<std::int32_t>(pct);
        owner_.RaiseProgress(last_);
    }

    // Hands the blocks of [offset, offset + size) to blocks(done, run) in runs that end where the
    // next report is due, so the block loops need no check of their own.
    template <class Blocks> void Cover(std::uint64_t offset, std::size_t size, Blocks blocks)
    {
        for (std::size_t done = 0; done < size;) {
            const std::uint64_t here = offset + done;
            At(here);
            const std::uint64_t stop = NextStop();
            const std::size_t run =
                stop > here ? static_cast<std::size_t>(std::min<std::uint64_t>(stop - here, size - done))
                            : std::min(BlockSize, size - done);
            blocks(done, run);
            done += run;
        }
    }

    void Finish()
    {
        if (last_ != 100)
            owner_.RaiseProgress(100);
        last_ = 100;
    }

private:
    // The first block offset at which At will report again.
    std::uint64_t NextStop() const
    {
        const auto next = static_cast<std::uint64_t>(next_);
        return (next + BlockSize - 1) / BlockSize * BlockSize;
    }

    const BlowFish& owner_;
    std::uint64_t total_;
    double next_ = 0.0;
    std::int32_t last_ = 0;
};

BlowFish::BlowFish(SBoxOrder order)
{
    std::copy_n(PiWords, PArray.size(), PArray.begin());
    for (std::uint32_t n = 0; n < 1024; ++n) {
        const std::uint32_t word = order == SBoxOrder::Own ? OwnOrder(n) : n;
        SBoxes[n / 256][n % 256] = PiWords[18 + word];
    }
}

inline std::uint32_t BlowFish::F(std::uint32_t x) const noexcept
{
    return ((SBoxes[0][x >> 24] + SBoxes[1][(x >> 16) & 0xFF]) ^ SBoxes[2][(x >> 8) & 0xFF]) +
           SBoxes[3][x & 0xFF];
}

// The P-array xors are folded next to each F so that only F and one xor stand on the chain from
// round to round: CBC encryption cannot overlap blocks, so its speed is this chain's latency.
void BlowFish::EncipherBlock(std::uint32_t& L, std::uint32_t& R) const noexcept
{
    std::uint32_t l = L ^ PArray[0], r = R;
    for (int i = 1; i < 17; i += 2) {
        r ^= F(l) ^ PArray[i];
        l ^= F(r) ^ PArray[i + 1];
    }
    L = r ^ PArray[17];
    R = l;
}

void BlowFish::DecipherBlock(std::uint32_t& L, std::uint32_t& R) const noexcept
{
    std::uint32_t l = R ^ PArray[16], r = L ^ PArray[17];
    for (int j = 14; j >= 0; j -= 2) {
        l ^= F(r);
        r ^= PArray[j + 1];
        r ^= F(l);
        l ^= PArray[j];
    }
    L = l;
    R = r;
}

void BlowFish::Key(const std::string& New_Value)
{
    if (New_Value.empty() || New_Value == CurrentKey)
        return;
    CurrentKey = New_Value;
    ApplyKey(New_Value);
}

void BlowFish::ApplyKey(const std::string& key)
{
    // Mixed into the current tables, not a fresh copy: a second key builds on the first.
    std::size_t j = 0;
    for (auto& p : PArray) {
        std::uint32_t d = 0;
        for (int k = 0; k < 4; ++k) {
            d = d << 8 | static_cast<std::uint8_t>(key[j]);
            j = j + 1 == key.size() ? 0 : j + 1;
        }
        p ^= d;
    }
    std::uint32_t l = 0, r = 0;
    for (std::size_t i = 0; i < PArray.size(); i += 2) {
        EncipherBlock(l, r);
        PArray[i] = l;
        PArray[i + 1] = r;
    }
    for (auto& box : SBoxes) {
        for (std::size_t e = 0; e < box.size(); e += 2) {
            EncipherBlock(l, r);
            box[e] = l;
            box[e + 1] = r;
        }
    }
}

void BlowFish::EncryptBlocks(std::uint8_t* data, std::size_t size, std::uint32_t chain[2]) const noexcept
{
    std::uint32_t pl = chain[0], pr = chain[1];
    for (std::size_t o = 0; o < size; o += BlockSize) {
        std::uint32_t l = LoadBig(data, o) ^ pl;
        std::uint32_t r = LoadBig(data, o + 4) ^ pr;
        EncipherBlock(l, r);
        StoreBig(l, data, o);
        StoreBig(r, data, o + 4);
        pl = l;
        pr = r;
    }
    chain[0] = pl;
    chain[1] = pr;
}

// out may lie below in (by the header's size) in the same buffer: each group of blocks is read whole
// before any of it is written, and earlier groups only write below the current one.
void BlowFish::DecryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t size,
                             std::uint32_t chain[2]) const noexcept
{
    // CBC decryption has no chain between the block deciphers: several blocks go through the rounds
    // side by side so their table lookups overlap.
    constexpr std::size_t Lanes = 4;
    std::uint32_t pl = chain[0], pr = chain[1];
    std::size_t o = 0;
    for (; o + Lanes * BlockSize <= size; o += Lanes * BlockSize) {
        std::uint32_t cl[Lanes], cr[Lanes], l[Lanes], r[Lanes];
        for (std::size_t k = 0; k < Lanes; ++k) {
            cl[k] = LoadBig(in, o + k * BlockSize);
            cr[k] = LoadBig(in, o + k * BlockSize + 4);
            l[k] = cr[k] ^ PArray[16];
            r[k] = cl[k] ^ PArray[17];
        }
        for (int j = 14; j >= 0; j -= 2) {
            for (std::size_t k = 0; k < Lanes; ++k)
                l[k] ^= F(r[k]);
            for (std::size_t k = 0; k < Lanes; ++k)
                r[k] ^= F(l[k]) ^ PArray[j + 1];
            for (std::size_t k = 0; k < Lanes; ++k)
                l[k] ^= PArray[j];
        }
        for (std::size_t k = 0; k < Lanes; ++k) {
            StoreBig(l[k] ^ pl, out, o + k * BlockSize);
            StoreBig(r[k] ^ pr, out, o + k * BlockSize + 4);
            pl = cl[k];
            pr = cr[k];
        }
    }
    for (; o < size; o += BlockSize) {
        const std::uint32_t cl = LoadBig(in, o), cr = LoadBig(in, o + 4);
        std::uint32_t l = cl, r = cr;
        DecipherBlock(l, r);
        StoreBig(l ^ pl, out, o);
        StoreBig(r ^ pr, out, o + 4);
        pl = cl;
        pr = cr;
    }
    chain[0] = pl;
    chain[1] = pr;
}

void BlowFish::EncryptPass(std::uint8_t* data, std::size_t size, std::uint64_t offset, std::uint32_t chain[2],
                           Progress& progress) const
{
    progress.Cover(offset, size,
                   [&](std::size_t done, std::size_t run) { EncryptBlocks(data + done, run, chain); });
}

void BlowFish::DecryptPass(const std::uint8_t* in, std::uint8_t* out, std::size_t size, std::uint64_t offset,
                           std::uint32_t chain[2], Progress& progress) const
{
    progress.Cover(offset, size, [&](std::size_t done, std::size_t run) {
        DecryptBlocks(in + done, out + done, run, chain);
    });
}

std::int64_t BlowFish::PeekLength(const std::uint8_t* first16) const noexcept
{
    std::uint8_t head[16];
    std::memcpy(head, first16, sizeof head);
    std::uint32_t chain[2] = {0, 0};
    DecryptBlocks(head, head, sizeof head, chain);
    return static_cast<std::int32_t>(LoadWordLittleEndian(head + 8));
}

bool BlowFish::CheckLength(std::int64_t length, std::uint64_t total) const
{
    const std::int64_t slack = static_cast<std::int64_t>(total) - length;
    if (slack > 19 || slack < 12)
        Report(MsgSizeCheck);
    return length >= 0 && slack >= 12;
}

void BlowFish::EncryptByte(std::vector<std::uint8_t>& ByteArray, const std::string& Key)
{
    if (!Key.empty())
        this->Key(Key);
    const std::uint64_t length = ByteArray.size();
    if (length > MaxDataLength)
        throw CipherError(ErrTooLarge,
                          "The data is too large for a cipher envelope (at most 2147483647 bytes).");
    const auto total = static_cast<std::size_t>(EnvelopeSize(length));
    std::uint8_t header[HeaderSize];
    WriteHeader(header, length);

    ByteArray.resize(total); // new bytes are zero: the fill
    std::memmove(ByteArray.data() + HeaderSize, ByteArray.data(), static_cast<std::size_t>(length));
    std::memcpy(ByteArray.data(), header, HeaderSize);

    std::uint32_t chain[2] = {0, 0};
    Progress progress(*this, total);
    EncryptPass(ByteArray.data(), total, 0, chain, progress);
    progress.Finish();
}

void BlowFish::DecryptByte(std::vector<std::uint8_t>& ByteArray, const std::string& Key)
{
    if (!Key.empty())
        this->Key(Key);
    const std::size_t total = ByteArray.size();
    if (total < 2 * BlockSize || total % BlockSize != 0)
        throw CipherError(ErrNotEnvelope,
                          "The data is not a cipher envelope: its length must be a multiple of 8 "
                          "and at least 16 bytes.");
    const std::int64_t length = PeekLength(ByteArray.data());
    if (!CheckLength(length, total))
        throw CipherError(ErrLengthField,
                          "The envelope's length field does not fit its size: the key does not "
                          "match or the data is damaged.");

    // The header blocks are deciphered aside; every later block lands 12 bytes lower, so the data
    // ends up at the front without a second pass over the buffer.
    std::uint8_t* data = ByteArray.data();
    std::uint8_t head[2 * BlockSize];
    std::uint32_t chain[2] = {0, 0};
    Progress progress(*this, total);
    DecryptPass(data, head, sizeof head, 0, chain, progress);
    std::memcpy(data, head + HeaderSize, sizeof head - HeaderSize);
    DecryptPass(data + sizeof head, data + sizeof head - HeaderSize, total - sizeof head, sizeof head, chain,
                progress);
    ByteArray.resize(static_cast<std::size_t>(length));
    progress.Finish();
}

std::string BlowFish::EncryptString(const std::string& Text, const std::string& Key)
{
    std::vector<std::uint8_t> bytes(Text.begin(), Text.end());
    EncryptByte(bytes, Key);
    return {bytes.begin(), bytes.end()};
}

std::string BlowFish::DecryptString(const std::string& Text, const std::string& Key)
{
    std::vector<std::uint8_t> bytes(Text.begin(), Text.end());
    DecryptByte(bytes, Key);
    return {bytes.begin(), bytes.end()};
}

namespace {

// Streams a file in chunks through three buffers: while the caller ciphers chunk k, a worker reads
// chunk k + 1 and another writes chunk k - 1, so the disk and the cipher overlap and memory stays at
// three chunks whatever the file's size.
template <class Load, class Cipher, class Store>
void PipeChunks(std::uint64_t total, Load load, Cipher cipher, Store store)
{
    const std::uint64_t chunks = (total + FileChunk - 1) / FileChunk;
    std::vector<std::uint8_t> buffers[3] = {std::vector<std::uint8_t>(FileChunk),
                                            std::vector<std::uint8_t>(FileChunk),
                                            std::vector<std::uint8_t>(FileChunk)};
    auto sizeOf = [&](std::uint64_t k) {
        return static_cast<std::size_t>(std::min<std::uint64_t>(FileChunk, total - k * FileChunk));
    };
    std::future<void> reading, writing;
    // Whatever leaves early, no worker may outlive the buffers.
    struct Join
    {
        std::future<void>& a;
        std::future<void>& b;
        ~Join()
        {
            if (a.valid())
                a.wait();
            if (b.valid())
                b.wait();
        }
    } join{reading, writing};

    load(0, buffers[0].data(), sizeOf(0));
    for (std::uint64_t k = 0; k < chunks; ++k) {
        std::uint8_t* current = buffers[k % 3].data();
        const std::size_t size = sizeOf(k);
        if (k + 1 < chunks)
            reading = std::async(std::launch::async, load, k + 1, buffers[(k + 1) % 3].data(), sizeOf(k + 1));
        cipher(k * FileChunk, current, size);
        if (writing.valid())
            writing.get();
        writing = std::async(std::launch::async, store, k * FileChunk, current, size);
        if (reading.valid())
            reading.get();
    }
    writing.get();
}

// What stands at a source path that exists but is not a file that can be read whole.
const char* KindOf(std::filesystem::file_type type)
{
    switch (type) {
    case std::filesystem::file_type::directory:
        return "a folder";
    case std::filesystem::file_type::fifo:
        return "a named pipe";
    case std::filesystem::file_type::socket:
        return "a socket";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
        return "a device";
    default:
        return "not a regular file";
    }
}

[[noreturn]] void RaiseMissingSource(const std::filesystem::path& SourceFile)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(SourceFile, error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        // It is there, so "does not seem to exist" would mislead: say what it is instead.
        const std::u8string shown = SourceFile.u8string();
        throw CipherError(ErrSourceMissing, "The source is not a file that can be encrypted: " +
                                                std::string(shown.begin(), shown.end()) + " is " +
                                                KindOf(status.type()) + ".");
    }
    throw CipherError(ErrSourceMissing, "The source file does not seem to exist).");
}

} // namespace

// The frame both file operations share: a missing source is raised; any other failure, and a body
// that refuses its input, reports the operation's message and leaves the destination alone.
template <class Body>
bool BlowFish::FileOperation(const std::filesystem::path& SourceFile, const std::string& Key,
                             const char* failure, Body body)
{
    if (!PathExists(SourceFile))
        RaiseMissingSource(SourceFile);
    try {
        if (!Key.empty())
            this->Key(Key);
        detail::InputFile in(SourceFile);
        if (body(in))
            return true;
    } catch (const std::exception&) {
    }
    Report(failure);
    return false;
}

bool BlowFish::EncryptFile(const std::filesystem::path& SourceFile, const std::filesystem::path& DestFile,
                           const std::string& Key)
{
    return FileOperation(SourceFile, Key, MsgEncryptFileFailed, [&](detail::InputFile& in) {
        const std::uint64_t length = in.Size();
        if (length == 0 || length > MaxDataLength)
            return false;
        const std::uint64_t total = EnvelopeSize(length);
        detail::ReplacementFile out(DestFile);

        // Chunk k holds envelope bytes k * FileChunk onward: the header and data in the first,
        // data alone after it, the zero fill at the end of the last.
        auto load = [&](std::uint64_t k, std::uint8_t* buffer, std::size_t size) {
            const std::uint64_t begin = k * FileChunk;
            const std::size_t at = k == 0 ? HeaderSize : 0;
            const std::uint64_t dataBegin = begin + at - HeaderSize;
            const std::uint64_t dataEnd = std::min<std::uint64_t>(length, begin + size - HeaderSize);
            const auto count = static_cast<std::size_t>(dataEnd > dataBegin ? dataEnd - dataBegin : 0);
            if (k == 0)
                WriteHeader(buffer, length);
            in.ReadExact(buffer + at, count);
            std::fill(buffer + at + count, buffer + size, std::uint8_t{0});
        };
        std::uint32_t chain[2] = {0, 0};
        Progress progress(*this, total);
        PipeChunks(
            total, load,
            [&](std::uint64_t offset, std::uint8_t* buffer, std::size_t size) {
                EncryptPass(buffer, size, offset, chain, progress);
            },
            [&out](std::uint64_t, const std::uint8_t* buffer, std::size_t size) { out.Write(buffer, size); });
        in.Close();
        out.Commit();
        progress.Finish();
        return true;
    });
}

bool BlowFish::DecryptFile(const std::filesystem::path& SourceFile, const std::filesystem::path& DestFile,
                           const std::string& Key)
{
    return FileOperation(SourceFile, Key, MsgDecryptFileFailed, [&](detail::InputFile& in) {
        const std::uint64_t total = in.Size();
        if (total < 2 * BlockSize || total % BlockSize != 0)
            return false;
        // The length field decides whether anything is written at all.
        std::uint8_t head[2 * BlockSize];
        in.ReadExact(head, sizeof head);
        const std::int64_t length = PeekLength(head);
        if (!CheckLength(length, total))
            return false;
        detail::ReplacementFile out(DestFile);

        const std::uint64_t dataEnd = HeaderSize + static_cast<std::uint64_t>(length);
        auto load = [&](std::uint64_t k, std::uint8_t* buffer, std::size_t size) {
            if (k == 0) {
                std::memcpy(buffer, head, sizeof head);
                in.ReadExact(buffer + sizeof head, size - sizeof head);
            } else {
                in.ReadExact(buffer, size);
            }
        };
        std::uint32_t chain[2] = {0, 0};
        Progress progress(*this, total);
        PipeChunks(
            total, load,
            [&](std::uint64_t offset, std::uint8_t* buffer, std::size_t size) {
                DecryptPass(buffer, buffer, size, offset, chain, progress);
            },
            [&out, dataEnd](std::uint64_t offset, const std::uint8_t* buffer, std::size_t size) {
                const std::uint64_t from = std::max<std::uint64_t>(offset, HeaderSize);
                const std::uint64_t to = std::min<std::uint64_t>(offset + size, dataEnd);
                if (from < to)
                    out.Write(buffer + (from - offset), static_cast<std::size_t>(to - from));
            });
        in.Close();
        out.Commit();
        progress.Finish();
        return true;
    });
}

void BlowFish::OnProgress(ProgressHandler handler)
{
    progress_.push_back(std::move(handler));
}

void BlowFish::SetReporter(MessageReporter reporter)
{
    reporter_ = std::move(reporter);
}

void BlowFish::Report(const std::string& text) const
{
    if (reporter_)
        reporter_(text);
}

void BlowFish::RaiseProgress(std::int32_t percent) const
{
    for (const auto& listener : progress_) {
        // Passed by reference, as the event declares; a listener's change stays with it.
        std::int32_t Percent = percent;
        listener(Percent);
    }
}

bool PathExists(const std::filesystem::path& path) noexcept
{
    std::error_code error;
    (void)std::filesystem::file_size(path, error);
    return !error;
}

} // namespace bolthold
