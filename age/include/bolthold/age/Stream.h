// The age payload as a stream: an Encryptor fed with bytes of any size that writes the file to a
// sink, and a Decryptor that pulls the file from a source and hands out plaintext only as each
// 64 KiB chunk authenticates. Memory stays at about two chunks whatever the size of the file.
#pragma once

#include <bolthold/age/Error.h>
#include <bolthold/age/Keys.h>
#include <bolthold/age/SecretBuffer.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bolthold::age {

namespace detail {
class Input;
}

inline constexpr std::size_t ChunkSize = std::size_t{64} * 1024;
inline constexpr std::size_t PayloadNonceSize = 16;

class ByteSink
{
public:
    virtual ~ByteSink() = default;
    // Takes all of data or throws.
    virtual void Write(std::span<const std::uint8_t> data) = 0;
};

class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Up to out.size() bytes; 0 only at the end. Throws on failure.
    virtual std::size_t Read(std::span<std::uint8_t> out) = 0;
};

class VectorSink final : public ByteSink
{
public:
    explicit VectorSink(std::vector<std::uint8_t>& out) : out_(out) {}
    void Write(std::span<const std::uint8_t> data) override;

private:
    std::vector<std::uint8_t>& out_;
};

class SpanSource final : public ByteSource
{
public:
    explicit SpanSource(std::span<const std::uint8_t> data) : data_(data) {}
    std::size_t Read(std::span<std::uint8_t> out) override;

private:
    std::span<const std::uint8_t> data_;
};

// Over standard streams opened in binary mode; a failed stream throws AgeError(Io).
class OstreamSink final : public ByteSink
{
public:
    explicit OstreamSink(std::ostream& out) : out_(out) {}
    void Write(std::span<const std::uint8_t> data) override;

private:
    std::ostream& out_;
};

class IstreamSource final : public ByteSource
{
public:
    explicit IstreamSource(std::istream& in) : in_(in) {}
    std::size_t Read(std::span<std::uint8_t> out) override;

private:
    std::istream& in_;
};

class Encryptor
{
public:
    // Writes the header (a fresh file key wrapped for each recipient) and the payload nonce.
    Encryptor(std::span<const X25519Recipient> recipients, ByteSink& sink);
    Encryptor(const X25519Recipient& recipient, ByteSink& sink);
    ~Encryptor();
    Encryptor(const Encryptor&) = delete;
    Encryptor& operator=(const Encryptor&) = delete;

    void Write(std::span<const std::uint8_t> data);
    // Writes the final chunk. Without it the file is incomplete and no decryptor accepts it.
    void Finish();

private:
    void SealChunk(std::span<const std::uint8_t> plain, bool last);

    ByteSink& sink_;
    SecretBuffer payloadKey_;
    std::unique_ptr<std::uint8_t[]> chunk_; // ChunkSize + tag: plaintext gathered, then sealed in place
    std::size_t filled_ = 0;
    std::uint64_t counter_ = 0;
    bool finished_ = false;
};

class Decryptor
{
public:
    // Reads and checks the header and the payload nonce; throws AgeError (NoIdentityMatched,
    // HeaderMalformed, HeaderMacFailed, Io).
    Decryptor(ByteSource& source, std::span<const X25519Identity> identities);
    Decryptor(ByteSource& source, const X25519Identity& identity);
    ~Decryptor();
    Decryptor(const Decryptor&) = delete;
    Decryptor& operator=(const Decryptor&) = delete;

    // The plaintext of the next chunk, once it has authenticated; valid until the next call. Empty
    // once the payload is complete. Throws AgeError (PayloadDamaged, PayloadTruncated, Io), and
    // again on every later call.
    std::span<const std::uint8_t> NextChunk();
    // Copies up to out.size() bytes of plaintext; 0 once the payload is complete. Use either this or
    // NextChunk: NextChunk drops what Read has not yet handed out.
    std::size_t Read(std::span<std::uint8_t> out);
    // True only after the final chunk authenticated and the source ended right after it.
    bool Complete() const noexcept { return complete_; }

private:
    void Fail(ErrorKind kind, const std::string& message);
    std::span<const std::uint8_t> OpenChunk(std::size_t sealedSize, bool hasMore);

    std::unique_ptr<detail::Input> input_;
    SecretBuffer payloadKey_;
    std::unique_ptr<std::uint8_t[]> chunk_; // one sealed chunk and one byte of look-ahead
    std::size_t held_ = 0;                  // bytes of the next chunk already in chunk_
    std::optional<std::uint8_t> lookAhead_; // the first byte of the next chunk, read to know there is one
    std::span<const std::uint8_t> pending_; // plaintext not yet taken by Read
    std::uint64_t counter_ = 0;
    bool complete_ = false;
    std::optional<AgeError> failure_;
};

// Whole buffers, for small data and tests.
std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> plain, const X25519Recipient& recipient);
// Throws AgeError; returns only a complete payload.
std::vector<std::uint8_t> Decrypt(std::span<const std::uint8_t> file,
                                  std::span<const X25519Identity> identities);

} // namespace bolthold::age
