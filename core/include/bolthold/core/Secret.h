// A typed password, held only as long as the handler that reads it, and wiped when it goes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bolthold::core {

// Overwrites size bytes at data with zeros, in a way the compiler cannot leave out. Every copy of a
// secret goes through it: the core's own and the toolkits' (QByteArray, std::wstring).
void Wipe(void* data, std::size_t size);
inline void Wipe(std::string& text)
{
    Wipe(text.data(), text.size());
}

// The UTF-8 bytes of what was typed into a password box. They live on the heap only, so that no
// small-string buffer left behind by a move keeps a copy.
class TypedPassword
{
public:
    TypedPassword() = default;
    explicit TypedPassword(std::string_view utf8) : bytes_(utf8.begin(), utf8.end()) {}
    ~TypedPassword() { Wipe(bytes_.data(), bytes_.size()); }
    TypedPassword(TypedPassword&&) noexcept = default;
    TypedPassword& operator=(TypedPassword&&) = delete;
    TypedPassword(const TypedPassword&) = delete;
    TypedPassword& operator=(const TypedPassword&) = delete;

    std::string_view View() const { return {bytes_.data(), bytes_.size()}; }

private:
    std::vector<char> bytes_;
};

} // namespace bolthold::core
