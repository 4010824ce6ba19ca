/*
 * Owns a block of libsodium guarded memory for secret bytes. The block is zeroed when allocated
 * and released through sodium_free. It is moved, never copied, so each block has one owner. A size
 * of zero allocates nothing and leaves data_ null, which CopyOf and operator== allow for.
 */
#include <bolthold/age/Crypto.h>
#include <bolthold/age/SecretBuffer.h>

#include <sodium.h>

#include <cstring>
#include <new>
#include <utility>

namespace bolthold::age {

// A zero size returns before EnsureSodium, so an empty buffer never touches libsodium.
SecretBuffer::SecretBuffer(std::size_t size)
{
    if (size == 0)
        return;
    EnsureSodium();
    data_ = static_cast<std::uint8_t*>(sodium_malloc(size));
    if (data_ == nullptr)
        throw std::bad_alloc();
    size_ = size;
    sodium_memzero(data_, size_);
}

SecretBuffer SecretBuffer::CopyOf(std::span<const std::uint8_t> bytes)
{
    SecretBuffer copy(bytes.size());
    if (!bytes.empty())
        std::memcpy(copy.data_, bytes.data(), bytes.size());
    return copy;
}

SecretBuffer SecretBuffer::CopyOf(std::string_view text)
{
    return CopyOf(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

SecretBuffer::SecretBuffer(SecretBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

// The self-move check keeps the buffer from freeing memory it is about to take back.
SecretBuffer& SecretBuffer::operator=(SecretBuffer&& other) noexcept
{
    if (this != &other) {
        sodium_free(data_); // wipes before it unmaps
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SecretBuffer::~SecretBuffer()
{
    sodium_free(data_);
}

std::string_view SecretBuffer::text() const noexcept
{
    return {reinterpret_cast<const char*>(data_), size_};
}

// Sizes decide first; equal sizes go through sodium_memcmp. Two empty buffers compare equal
// without reading their null pointers.
bool SecretBuffer::operator==(const SecretBuffer& other) const noexcept
{
    if (size_ != other.size_)
        return false;
    return size_ == 0 || sodium_memcmp(data_, other.data_, size_) == 0;
}

} // namespace bolthold::age
