// Throughput of the age format on 256 MiB in memory: the Encryptor into a sink that drops the bytes,
// the Decryptor from a buffer, and libsodium's ChaCha20-Poly1305 alone on the same 64 KiB chunks as the
// ceiling. Also a 1 GiB round trip streamed through both, with the peak resident size.
// Compare with Debian's age on the same data: see the README.
#include <bolthold/age/Age.h>

#include <benchmark/benchmark.h>
#include <sodium.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

namespace {

using namespace bolthold::age;

constexpr std::size_t BufferSize = 256u << 20;
constexpr std::size_t Piece = 1u << 20; // as a tar writer would hand it over

std::vector<std::uint8_t> Data(std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    std::mt19937_64 gen(42);
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const auto word = gen();
        std::memcpy(data.data() + i, &word, 8);
    }
    return data;
}

class NullSink final : public ByteSink
{
public:
    void Write(std::span<const std::uint8_t> data) override { written += data.size(); }
    std::size_t written = 0;
};

const X25519Identity& Key()
{
    static const X25519Identity identity = X25519Identity::Generate();
    return identity;
}

void SetBytes(benchmark::State& state, std::uint64_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void Age_Encrypt(benchmark::State& state)
{
    const auto plain = Data(BufferSize);
    for (auto _ : state) {
        NullSink sink;
        Encryptor encryptor(Key().Recipient(), sink);
        for (std::size_t at = 0; at < plain.size(); at += Piece)
            encryptor.Write(std::span(plain).subspan(at, Piece));
        encryptor.Finish();
        benchmark::DoNotOptimize(sink.written);
    }
    SetBytes(state, BufferSize);
}

void Age_Decrypt(benchmark::State& state)
{
    const auto file = Encrypt(Data(BufferSize), Key().Recipient());
    for (auto _ : state) {
        SpanSource source(file);
        Decryptor decryptor(source, Key());
        std::size_t total = 0;
        for (auto chunk = decryptor.NextChunk(); !chunk.empty(); chunk = decryptor.NextChunk())
            total += chunk.size();
        if (!decryptor.Complete() || total != BufferSize)
            state.SkipWithError("the payload did not come back whole");
    }
    SetBytes(state, BufferSize);
}

// The ceiling: the AEAD alone, in place, chunk by chunk, no framing, no copies.
void Sodium_ChaCha20Poly1305(benchmark::State& state)
{
    auto buffer = Data(BufferSize);
    std::uint8_t key[32] = {1};
    std::uint8_t nonce[12] = {};
    std::uint8_t tag[16];
    if (sodium_init() < 0)
        state.SkipWithError("libsodium could not start");
    for (auto _ : state) {
        for (std::size_t at = 0; at < buffer.size(); at += ChunkSize) {
            nonce[10] = static_cast<std::uint8_t>(at >> 16);
            crypto_aead_chacha20poly1305_ietf_encrypt_detached(buffer.data() + at, tag, nullptr,
                                                               buffer.data() + at, ChunkSize, nullptr, 0,
                                                               nullptr, nonce, key);
        }
        benchmark::DoNotOptimize(tag);
    }
    SetBytes(state, BufferSize);
}

long PeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Gives the age file that an Encryptor makes of generated data, as it is made: nothing is stored.
class EncryptingSource final : public ByteSource
{
public:
    explicit EncryptingSource(std::uint64_t size)
        : remaining_(size), piece_(Data(Piece)), sink_(queue_), encryptor_(Key().Recipient(), sink_)
    {
    }
    std::size_t Read(std::span<std::uint8_t> out) override
    {
        if (queue_.size() - taken_ < out.size()) {
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(taken_));
            taken_ = 0;
        }
        while (queue_.size() - taken_ < out.size() && !finished_) {
            if (remaining_ == 0) {
                encryptor_.Finish();
                finished_ = true;
                break;
            }
            const std::size_t n = std::min<std::uint64_t>(Piece, remaining_);
            encryptor_.Write(std::span(piece_).first(n));
            remaining_ -= n;
        }
        const std::size_t n = std::min(out.size(), queue_.size() - taken_);
        std::memcpy(out.data(), queue_.data() + taken_, n);
        taken_ += n;
        return n;
    }

private:
    std::uint64_t remaining_;
    std::vector<std::uint8_t> piece_;
    std::vector<std::uint8_t> queue_;
    std::size_t taken_ = 0;
    VectorSink sink_;
    Encryptor encryptor_;
    bool finished_ = false;
};

// Run alone (--benchmark_filter=RoundTrip) for a peak that the other benchmarks' buffers do not hide.
void Age_RoundTrip1GiB_PeakMemory(benchmark::State& state)
{
    constexpr std::uint64_t Size = 1ull << 30;
    for (auto _ : state) {
        EncryptingSource source(Size);
        Decryptor decryptor(source, Key());
        std::uint64_t total = 0;
        for (auto chunk = decryptor.NextChunk(); !chunk.empty(); chunk = decryptor.NextChunk())
            total += chunk.size();
        if (!decryptor.Complete() || total != Size)
            state.SkipWithError("the payload did not come back whole");
    }
    SetBytes(state, Size);
    state.counters["peak_KiB"] = static_cast<double>(PeakKiB());
}

} // namespace

BENCHMARK(Sodium_ChaCha20Poly1305)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(Age_Encrypt)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(Age_Decrypt)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(Age_RoundTrip1GiB_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
