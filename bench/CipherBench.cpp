// CBC throughput of our cipher against OpenSSL's and libgcrypt's Blowfish on the same 64 MiB buffer
// and key (ours in the published S-box order, so the work is identical), and the file operations on a
// 1 GiB file with their peak memory.
#include <bolthold/cipher/BlowFish.h>

#include <benchmark/benchmark.h>
#include <gcrypt.h>
#include <openssl/blowfish.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// 64 MiB, a multiple of 8, so Data fills every byte and the CBC calls only ever see whole blocks.
constexpr std::size_t BufferSize = 64u << 20;
constexpr std::uint64_t FileSize = 1u << 30;
const std::string Key = "benchmark key, 16+ bytes long";

// Deterministic: the fixed seed gives the same bytes on every call, eight per generator word, and
// a tail shorter than eight bytes stays zero.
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

void SetBytes(benchmark::State& state, std::uint64_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void Ours_EncryptByte(benchmark::State& state)
{
    const auto original = Data(BufferSize);
    bolthold::BlowFish cipher(bolthold::SBoxOrder::Published);
    cipher.Key(Key);
    std::vector<std::uint8_t> buffer;
    // EncryptByte grows the buffer in place to (67108864 + 12 + 7) / 8 * 8 = 67108880 bytes, which
    // is BufferSize + 16, so reserving that keeps reallocation out of the timed part.
    buffer.reserve(BufferSize + 16);
    for (auto _ : state) {
        // EncryptByte overwrites and grows its input, so each iteration restores the plaintext
        // untimed; otherwise every run would encrypt a longer ciphertext.
        state.PauseTiming();
        buffer.assign(original.begin(), original.end());
        state.ResumeTiming();
        cipher.EncryptByte(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    SetBytes(state, BufferSize);
}

void Ours_DecryptByte(benchmark::State& state)
{
    // Envelope size: (67108848 + 12 + 7) / 8 * 8 = 67108864.
    auto envelope = Data(BufferSize - 16); // the envelope is BufferSize bytes
    bolthold::BlowFish cipher(bolthold::SBoxOrder::Published);
    cipher.EncryptByte(envelope, Key);
    std::vector<std::uint8_t> buffer;
    buffer.reserve(envelope.size());
    for (auto _ : state) {
        state.PauseTiming();
        buffer.assign(envelope.begin(), envelope.end());
        state.ResumeTiming();
        // DecryptByte works in place and cuts the buffer back to the length field, so the envelope
        // is copied in again before each timed run.
        cipher.DecryptByte(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    SetBytes(state, BufferSize);
}

// direction is BF_ENCRYPT or BF_DECRYPT; decryption runs over the same random input, and its
// result is only kept alive, never checked.
void OpenSsl_Cbc(benchmark::State& state, int direction)
{
    const auto in = Data(BufferSize);
    std::vector<std::uint8_t> out(BufferSize);
    BF_KEY key;
    BF_set_key(&key, static_cast<int>(Key.size()), reinterpret_cast<const unsigned char*>(Key.data()));
    for (auto _ : state) {
        // A fresh zero vector each pass matches the envelope's zero initial vector; BF_cbc_encrypt
        // leaves the last cipher block in iv.
        unsigned char iv[8] = {};
        BF_cbc_encrypt(in.data(), out.data(), static_cast<long>(BufferSize), &key, iv, direction);
        benchmark::DoNotOptimize(out.data());
    }
    SetBytes(state, BufferSize);
}

void Gcrypt_Cbc(benchmark::State& state, bool encrypt)
{
    const auto in = Data(BufferSize);
    std::vector<std::uint8_t> out(BufferSize);
    gcry_cipher_hd_t handle;
    if (gcry_cipher_open(&handle, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CBC, 0) ||
        gcry_cipher_setkey(handle, Key.data(), Key.size())) {
        state.SkipWithError("libgcrypt has no Blowfish here");
        return;
    }
    for (auto _ : state) {
        const unsigned char iv[8] = {};
        // The handle carries its chaining value from one call to the next, so the vector is reset
        // before each timed pass.
        gcry_cipher_setiv(handle, iv, sizeof iv);
        const auto rc = encrypt ? gcry_cipher_encrypt(handle, out.data(), BufferSize, in.data(), BufferSize)
                                : gcry_cipher_decrypt(handle, out.data(), BufferSize, in.data(), BufferSize);
        if (rc)
            state.SkipWithError("libgcrypt failed");
        benchmark::DoNotOptimize(out.data());
    }
    gcry_cipher_close(handle);
    SetBytes(state, BufferSize);
}

// Peak resident memory of the process since the last ResetPeakMemory, in MiB.
void ResetPeakMemory()
{
    // On Linux, writing "5" here resets the process's peak resident size (VmHWM) to its current
    // size; where the file cannot be opened, the write does nothing.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMemoryMiB()
{
    // VmHWM is in kB: "VmHWM:   20480 kB" parses to 20480 (stod skips the spaces and stops at "
    // kB") and gives 20.0 MiB; -1 means no such line was found.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

std::filesystem::path BenchFolder()
{
    const char* chosen = std::getenv("BOLTHOLD_BENCH_DIR");
    auto dir =
        chosen ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path() / "bolthold-bench";
    std::filesystem::create_directories(dir);
    return dir;
}

void Ours_FileOperation(benchmark::State& state, bool encrypt)
{
    const auto dir = BenchFolder();
    const auto plain = dir / "plain", sealed = dir / "sealed", opened = dir / "opened";
    // The plain file is kept between runs and rewritten only when it is missing or not exactly
    // FileSize; it holds the same 64 MiB block sixteen times.
    if (!std::filesystem::exists(plain) || std::filesystem::file_size(plain) != FileSize) {
        std::ofstream out(plain, std::ios::binary | std::ios::trunc);
        const auto block = Data(BufferSize);
        for (std::uint64_t written = 0; written < FileSize; written += block.size())
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(block.size()));
    }
    bolthold::BlowFish cipher(bolthold::SBoxOrder::Published);
    cipher.SetReporter([&](const std::string& message) { state.SkipWithError(message.c_str()); });
    // The decrypt run needs a sealed file, so one is made before the loop, untimed.
    if (!encrypt)
        cipher.EncryptFile(plain, sealed, Key);
    double peak = 0;
    for (auto _ : state) {
        // Resetting before each operation makes the reading the peak of one run; the counter keeps
        // the largest over the iterations.
        ResetPeakMemory();
        const bool ok =
            encrypt ? cipher.EncryptFile(plain, sealed, Key) : cipher.DecryptFile(sealed, opened, Key);
        peak = std::max(peak, PeakMemoryMiB());
        benchmark::DoNotOptimize(ok);
    }
    state.counters["peak_MiB"] = peak;
    SetBytes(state, FileSize);
    std::filesystem::remove(opened);
}

} // namespace

BENCHMARK(Ours_EncryptByte)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(OpenSsl_Cbc, Encrypt, BF_ENCRYPT)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Gcrypt_Cbc, Encrypt, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_DecryptByte)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(OpenSsl_Cbc, Decrypt, BF_DECRYPT)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Gcrypt_Cbc, Decrypt, false)->Unit(benchmark::kMillisecond)->UseRealTime();
// Three runs only, each moving 1 GiB; real time also counts the work the file operations do on
// worker threads.
BENCHMARK_CAPTURE(Ours_FileOperation, EncryptFile, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Ours_FileOperation, DecryptFile, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

int main(int argc, char** argv)
{
    // libgcrypt is initialised before any handle is opened: a version check, secure memory off,
    // then initialisation marked finished.
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
