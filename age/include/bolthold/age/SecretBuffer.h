// Memory for keys and their text: locked against swapping, fenced by guard pages and wiped when
// freed (libsodium's guarded allocation). Move-only, so a secret has exactly one owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace bolthold::age {

class SecretBuffer
{
public:
    SecretBuffer() noexcept = default;
    // size zeroed bytes; throws std::bad_alloc when libsodium cannot allocate.
    explicit SecretBuffer(std::size_t size);
    static SecretBuffer CopyOf(std::span<const std::uint8_t> bytes);
    static SecretBuffer CopyOf(std::string_view text);

    SecretBuffer(SecretBuffer&& other) noexcept;
    SecretBuffer& operator=(SecretBuffer&& other) noexcept;
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;
    ~SecretBuffer();

    std::uint8_t* data() noexcept { return data_; }
    const std::uint8_t* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::span<std::uint8_t> bytes() noexcept { return {data_, size_}; }
    std::span<const std::uint8_t> bytes() const noexcept { return {data_, size_}; }
    // The bytes as text, for identities in their written form.
    std::string_view text() const noexcept;

    // Compares in constant time for equal sizes.
    bool operator==(const SecretBuffer& other) const noexcept;

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace bolthold::age
