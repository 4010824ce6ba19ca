// Every failure of the age library: a kind a caller can act on and a message a person can read.
#pragma once

#include <stdexcept>
#include <string>

namespace bolthold::age {

enum class ErrorKind {
    NoIdentityMatched, // none of the keys given opens the file
    HeaderMalformed,   // not an age v1 file, or its header breaks the format
    HeaderMacFailed,   // the header was changed or damaged
    PayloadDamaged,    // a chunk fails to authenticate, or data follows the last chunk
    PayloadTruncated,  // the file ends before its final chunk
    KeyMalformed,      // text that is not an age identity or recipient
    Io,                // the source or sink failed
};

// A short name of the kind, for logs and test output.
const char* KindName(ErrorKind kind) noexcept;

class AgeError : public std::runtime_error
{
public:
    AgeError(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    ErrorKind Kind() const noexcept { return kind_; }

private:
    ErrorKind kind_;
};

} // namespace bolthold::age
