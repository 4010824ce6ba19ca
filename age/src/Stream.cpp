/*
 * Writes and reads the age payload stream. Encryptor picks a random file key and wraps it for each
 * recipient. At construction it writes the header and a random payload nonce; Write then cuts data
 * into ChunkSize pieces, and one Finish seals the last. Each piece is sealed under a key derived
 * from file key and nonce; each chunk nonce carries a counter and a final flag. Decryptor reads
 * the header through detail::Input, unwraps the file key and opens chunks one by one, reading one
 * byte past a full chunk to learn whether another follows; a failure is stored and rethrown by
 * every later call.
 */
#include "Input.h"

#include <bolthold/age/Crypto.h>
#include <bolthold/age/Error.h>
#include <bolthold/age/Header.h>
#include <bolthold/age/Stream.h>

#include <sodium.h>

#include <algorithm>
#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>

namespace bolthold::age {

namespace {

constexpr std::size_t SealedChunkSize = ChunkSize + AeadTagSize;
constexpr std::string_view PayloadInfo = "payload";

// File key as input, payload nonce as salt, PayloadInfo as info: a fresh nonce gives a fresh
// payload key under the same file key.
SecretBuffer PayloadKey(const SecretBuffer& fileKey, std::span<const std::uint8_t, PayloadNonceSize> nonce)
{
    SecretBuffer key(AeadKeySize);
    HkdfSha256(fileKey.bytes(), nonce, PayloadInfo, key.bytes());
    return key;
}

// 11 bytes of big-endian counter, then 1 for the final chunk and 0 before it.
std::array<std::uint8_t, AeadNonceSize> ChunkNonce(std::uint64_t counter, bool last)
{
    std::array<std::uint8_t, AeadNonceSize> nonce{};
    // Only bytes 3 to 10 take the counter, lowest byte last, and bytes 0 to 2 stay zero; for
    // counter 258 the loop sets byte 10 to 2 and byte 9 to 1.
    for (int i = 10; i >= 3; --i) {
        nonce[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(counter);
        counter >>= 8;
    }
    nonce[11] = last ? 1 : 0;
    return nonce;
}

std::span<const std::uint8_t, AeadKeySize> KeyOf(const SecretBuffer& key)
{
    return std::span<const std::uint8_t, AeadKeySize>(key.data(), AeadKeySize);
}

} // namespace

void VectorSink::Write(std::span<const std::uint8_t> data)
{
    out_.insert(out_.end(), data.begin(), data.end());
}

std::size_t SpanSource::Read(std::span<std::uint8_t> out)
{
    const std::size_t n = std::min(out.size(), data_.size());
    std::copy_n(data_.begin(), n, out.begin());
    data_ = data_.subspan(n);
    return n;
}

void OstreamSink::Write(std::span<const std::uint8_t> data)
{
    out_.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out_)
        throw AgeError(ErrorKind::Io, "Could not write the encrypted file.");
}

// A short read at end of stream is not an error; only bad() throws, and gcount gives the bytes
// actually read.
std::size_t IstreamSource::Read(std::span<std::uint8_t> out)
{
    in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (in_.bad())
        throw AgeError(ErrorKind::Io, "Could not read the encrypted file.");
    return static_cast<std::size_t>(in_.gcount());
}

// ---- Encryptor

Encryptor::Encryptor(const X25519Recipient& recipient, ByteSink& sink)
    : Encryptor(std::span<const X25519Recipient>(&recipient, 1), sink)
{
}

// Every recipient wraps the same file key; header and payload nonce reach the sink before the
// constructor returns.
Encryptor::Encryptor(std::span<const X25519Recipient> recipients, ByteSink& sink)
    : sink_(sink), chunk_(std::make_unique<std::uint8_t[]>(SealedChunkSize))
{
    if (recipients.empty())
        throw std::invalid_argument("an age file needs at least one recipient");
    SecretBuffer fileKey(FileKeySize);
    randombytes_buf(fileKey.data(), fileKey.size());
    std::vector<Stanza> stanzas;
    for (const X25519Recipient& recipient : recipients)
        stanzas.push_back(recipient.Wrap(fileKey));
    const std::string header = WriteHeader(stanzas, fileKey);
    std::array<std::uint8_t, PayloadNonceSize> nonce{};
    randombytes_buf(nonce.data(), nonce.size());
    payloadKey_ = PayloadKey(fileKey, nonce);
    sink_.Write(std::span(reinterpret_cast<const std::uint8_t*>(header.data()), header.size()));
    sink_.Write(nonce);
}

Encryptor::~Encryptor()
{
    sodium_memzero(chunk_.get(), SealedChunkSize);
}

// The counter is checked before sealing so no nonce repeats. plain is either chunk_ itself, sealed
// in place, or the caller's memory, sealed into chunk_.
void Encryptor::SealChunk(std::span<const std::uint8_t> plain, bool last)
{
    if (counter_ == std::numeric_limits<std::uint64_t>::max())
        throw std::length_error("an age payload holds at most 2^64 chunks here");
    const auto nonce = ChunkNonce(counter_, last);
    const std::span<std::uint8_t> sealed(chunk_.get(), plain.size() + AeadTagSize);
    AeadSeal(KeyOf(payloadKey_), nonce, plain, sealed.first(plain.size()),
             sealed.subspan(plain.size()).first<AeadTagSize>());
    ++counter_;
    sink_.Write(sealed);
}

// Writing exactly ChunkSize bytes into an empty buffer only copies them, since they might be last;
// ChunkSize plus one seals the first ChunkSize straight from the caller and buffers the one byte
// left.
void Encryptor::Write(std::span<const std::uint8_t> data)
{
    if (finished_)
        throw std::logic_error("age Encryptor: Write after Finish");
    while (!data.empty()) {
        // A full chunk is sealed only once more data follows: the last chunk must carry the flag.
        if (filled_ == ChunkSize) {
            SealChunk({chunk_.get(), ChunkSize}, false);
            filled_ = 0;
        }
        if (filled_ == 0 && data.size() > ChunkSize) {
            SealChunk(data.first(ChunkSize), false); // straight from the caller's memory
            data = data.subspan(ChunkSize);
            continue;
        }
        const std::size_t take = std::min(ChunkSize - filled_, data.size());
        std::copy_n(data.begin(), take, chunk_.get() + filled_);
        filled_ += take;
        data = data.subspan(take);
    }
}

// A payload of exactly ChunkSize bytes ends as one full final chunk, not a full chunk and an empty
// one.
void Encryptor::Finish()
{
    if (finished_)
        throw std::logic_error("age Encryptor: Finish called twice");
    // Empty only when the whole payload is.
    SealChunk({chunk_.get(), filled_}, true);
    filled_ = 0;
    finished_ = true;
}

// ---- Decryptor

Decryptor::Decryptor(ByteSource& source, const X25519Identity& identity)
    : Decryptor(source, std::span<const X25519Identity>(&identity, 1))
{
}

// Header and key errors throw from here, before chunk_ exists; its extra byte holds the
// look-ahead.
Decryptor::Decryptor(ByteSource& source, std::span<const X25519Identity> identities)
    : input_(std::make_unique<detail::Input>(source))
{
    const Header header = detail::ReadHeader(*input_);
    const SecretBuffer fileKey = UnwrapFileKey(header, identities);
    std::array<std::uint8_t, PayloadNonceSize> nonce{};
    if (input_->ReadFully(nonce) != nonce.size())
        detail::ThrowMalformed("no payload after it: the file ends before the payload's nonce");
    payloadKey_ = PayloadKey(fileKey, nonce);
    chunk_ = std::make_unique<std::uint8_t[]>(SealedChunkSize + 1);
}

Decryptor::~Decryptor()
{
    if (chunk_)
        sodium_memzero(chunk_.get(), SealedChunkSize + 1);
}

// Wiping chunk_ leaves no plaintext of an unauthenticated or partial chunk readable.
void Decryptor::Fail(ErrorKind kind, const std::string& message)
{
    pending_ = {};
    sodium_memzero(chunk_.get(), SealedChunkSize + 1);
    failure_.emplace(kind, message);
    throw *failure_;
}

// Opens chunk_ in place; the returned view lives inside chunk_ until the next refill.
std::span<const std::uint8_t> Decryptor::OpenChunk(std::size_t sealedSize, bool hasMore)
{
    auto which = [this] { return "chunk " + std::to_string(counter_ + 1); }; // only for a failure
    if (sealedSize < AeadTagSize)
        Fail(ErrorKind::PayloadTruncated, "The encrypted file is cut short: " + which() + " is incomplete.");
    const std::size_t plainSize = sealedSize - AeadTagSize;
    const std::span<std::uint8_t> data(chunk_.get(), plainSize);
    const std::span<const std::uint8_t, AeadTagSize> tag(chunk_.get() + plainSize, AeadTagSize);
    // Tried before the real open so that a file cut after a full chunk is reported as truncated,
    // not damaged.
    const auto key = KeyOf(payloadKey_);
    // A full chunk at the end that opens as a middle one: the file was cut after it.
    if (!hasMore && sealedSize == SealedChunkSize && AeadVerify(key, ChunkNonce(counter_, false), data, tag))
        Fail(ErrorKind::PayloadTruncated,
             "The encrypted file is cut short: it ends after " + which() + ", before its final chunk.");
    if (!AeadOpen(key, ChunkNonce(counter_, !hasMore), data, tag))
        Fail(ErrorKind::PayloadDamaged,
             hasMore ? "The encrypted file is damaged or was changed: " + which() +
                           " does not authenticate, or data follows the final chunk."
                     : "The encrypted file is damaged, changed or cut short: its last chunk (" + which() +
                           ") does not authenticate.");
    // An empty final chunk is allowed only as the sole chunk of an empty payload.
    if (!hasMore && plainSize == 0 && counter_ > 0)
        Fail(ErrorKind::PayloadDamaged, "The encrypted file is damaged: it ends with an empty final chunk.");
    ++counter_;
    if (!hasMore)
        complete_ = true;
    return data;
}

// With SealedChunkSize + 1 bytes held, another chunk follows and its first byte is kept; with 100
// held, this is the final chunk, 100 minus AeadTagSize bytes of plaintext. Input errors also go
// through Fail and become sticky.
std::span<const std::uint8_t> Decryptor::NextChunk()
{
    if (failure_)
        throw *failure_;
    pending_ = {};
    if (complete_)
        return {};
    if (lookAhead_) {
        chunk_[0] = *lookAhead_;
        held_ = 1;
        lookAhead_.reset();
    }
    // One byte beyond a full chunk tells whether another chunk follows.
    try {
        held_ += input_->ReadFully({chunk_.get() + held_, SealedChunkSize + 1 - held_});
    } catch (const AgeError& e) {
        Fail(e.Kind(), e.what());
    }
    if (held_ == 0)
        Fail(ErrorKind::PayloadTruncated, counter_ == 0
                                              ? "The encrypted file is cut short: it holds no data chunk."
                                              : "The encrypted file is cut short: it ends before its "
                                                "final chunk.");
    const bool hasMore = held_ == SealedChunkSize + 1;
    if (hasMore)
        lookAhead_ = chunk_[SealedChunkSize];
    const std::size_t sealedSize = hasMore ? SealedChunkSize : held_;
    held_ = 0;
    return OpenChunk(sealedSize, hasMore);
}

// Fills out across chunk boundaries and returns less than out.size() only at the end; pending_
// keeps a chunk's unread rest, which a direct NextChunk call drops.
std::size_t Decryptor::Read(std::span<std::uint8_t> out)
{
    std::size_t got = 0;
    while (got < out.size()) {
        if (pending_.empty()) {
            if (complete_)
                break;
            const auto next = NextChunk();
            pending_ = next;
            if (pending_.empty())
                break;
        }
        const std::size_t take = std::min(out.size() - got, pending_.size());
        std::copy_n(pending_.begin(), take, out.begin() + static_cast<std::ptrdiff_t>(got));
        pending_ = pending_.subspan(take);
        got += take;
    }
    return got;
}

std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> plain, const X25519Recipient& recipient)
{
    std::vector<std::uint8_t> out;
    // One tag per full chunk plus 512 bytes for header and nonce; only an estimate, the vector
    // grows past it if needed.
    out.reserve(plain.size() + plain.size() / ChunkSize * AeadTagSize + 512);
    VectorSink sink(out);
    Encryptor encryptor(recipient, sink);
    encryptor.Write(plain);
    encryptor.Finish();
    return out;
}

// Any header, key or payload error throws, so no partial plaintext is returned.
std::vector<std::uint8_t> Decrypt(std::span<const std::uint8_t> file,
                                  std::span<const X25519Identity> identities)
{
    SpanSource source(file);
    Decryptor decryptor(source, identities);
    std::vector<std::uint8_t> plain;
    for (auto chunk = decryptor.NextChunk(); !chunk.empty(); chunk = decryptor.NextChunk())
        plain.insert(plain.end(), chunk.begin(), chunk.end());
    return plain;
}

} // namespace bolthold::age
