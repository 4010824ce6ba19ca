/*
 * Reads and writes the age v1 header. Reading pulls lines through detail::Input, a buffered reader
 * over a ByteSource, and rebuilds in Header::macInput the exact text the MAC covers while stanzas
 * are parsed. Writing builds the same text and appends a MAC made with a key derived from the file
 * key by HKDF. UnwrapFileKey tries each identity against each stanza in turn, and checks the MAC
 * only with the first file key that comes out. Input keeps a buffer with begin_, end_ and ended_,
 * which Refill, AtEnd, ReadLine and ReadFully share.
 */
#include "Input.h"

#include <bolthold/age/Crypto.h>
#include <bolthold/age/Encoding.h>
#include <bolthold/age/Error.h>
#include <bolthold/age/Keys.h>

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace bolthold::age {

namespace detail {

namespace {

constexpr std::string_view VersionLine = "age-encryption.org/v1";
constexpr std::string_view VersionPrefix = "age-encryption.org/";
constexpr std::size_t ColumnsPerLine = 64;
constexpr std::size_t MacChars = 43; // 32 bytes

bool IsArgument(std::string_view text)
{
    // Arguments are one or more visible ASCII characters; spaces and controls are refused.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x21 && c <= 0x7e; });
}

// "-> arg1 arg2 ...": one space after the mark and between arguments, each at least one visible
// character.
std::vector<std::string> ParseArgumentLine(std::string_view line)
{
    // At least four characters, so at least one argument character follows "-> ".
    if (line.size() < 4 || line.substr(0, 3) != "-> ")
        ThrowMalformed("a recipient stanza without arguments");
    std::vector<std::string> arguments;
    std::string_view rest = line.substr(3);
    for (;;) {
        const std::size_t space = rest.find(' ');
        const std::string_view argument = rest.substr(0, space);
        // A double space or a trailing space yields an empty argument here and is refused.
        if (!IsArgument(argument))
            ThrowMalformed("a recipient stanza with an empty or invalid argument");
        arguments.emplace_back(argument);
        if (space == std::string_view::npos)
            return arguments;
        rest = rest.substr(space + 1);
    }
}

// Body lines of 64 columns, ended by the first shorter one (which may be empty).
std::vector<std::uint8_t> ReadBody(Input& input, std::string& raw)
{
    std::vector<std::uint8_t> body;
    for (;;) {
        // The limit shrinks by what has been read so far, so the whole header stays under
        // MaxHeaderSize.
        const std::string line = input.ReadLine(MaxHeaderSize - raw.size());
        raw += line;
        raw += '\n';
        // A line of exactly 64 columns is valid and means another body line follows.
        if (line.size() > ColumnsPerLine)
            ThrowMalformed("a stanza body line longer than 64 columns");
        const auto bytes = Base64Decode(line);
        if (!bytes)
            ThrowMalformed("a stanza body that is not canonical unpadded Base64");
        body.insert(body.end(), bytes->begin(), bytes->end());
        // A 32-byte body is 43 characters and ends on its first line. A 48-byte body fills exactly
        // 64 and needs an empty line after it.
        if (line.size() < ColumnsPerLine)
            return body;
    }
}

void ParseMacLine(std::string_view line, Header& header)
{
    // "---", a space and 43 characters make 47. The caller has already matched the first three
    // characters.
    if (line.size() != 4 + MacChars || line[3] != ' ')
        ThrowMalformed("a MAC line of the wrong form");
    const auto mac = Base64Decode(line.substr(4));
    if (!mac || mac->size() != header.mac.size())
        ThrowMalformed("a MAC that is not canonical unpadded Base64 of 32 bytes");
    std::copy(mac->begin(), mac->end(), header.mac.begin());
}

} // namespace

void ThrowMalformed(const std::string& why)
{
    // Every malformed-header message shares this prefix, and why completes the sentence.
    throw AgeError(ErrorKind::HeaderMalformed, "This is not a valid age file: its header has " + why + ".");
}

bool Input::Refill()
{
    // Once the source has returned 0, it is not read again.
    if (ended_)
        return false;
    begin_ = 0;
    // Only called when every buffered byte has been consumed, so restarting at 0 loses nothing.
    end_ = source_.Read(buffer_);
    ended_ = end_ == 0;
    return !ended_;
}

bool Input::AtEnd()
{
    // An empty buffer alone is not the end: a refill is tried first.
    return begin_ == end_ && !Refill();
}

std::string Input::ReadLine(std::size_t limit)
{
    std::string line;
    for (;;) {
        const auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(begin_);
        const auto last = buffer_.begin() + static_cast<std::ptrdiff_t>(end_);
        const auto feed = std::find(first, last, std::uint8_t{'\n'});
        const auto taken = static_cast<std::size_t>(feed - first);
        // The line plus its line feed must fit in limit. For example, with limit 10, a 9-character
        // line passes and a 10-character line throws.
        if (line.size() + taken >= limit)
            throw AgeError(ErrorKind::HeaderMalformed,
                           "This is not a valid age file: its header is larger than 1 MiB.");
        line.append(first, feed);
        begin_ += taken;
        // The line feed is consumed but not returned.
        if (feed != last) {
            ++begin_;
            return line;
        }
        // The source ended before a line feed, so the header has no end.
        if (!Refill())
            ThrowMalformed("no end: the file ends inside it");
    }
}

std::size_t Input::ReadFully(std::span<std::uint8_t> out)
{
    // Buffered bytes go out first, and the rest is read straight from the source into out. Fewer
    // bytes than asked come back only at the source's end.
    std::size_t got = std::min(out.size(), end_ - begin_);
    std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_), got, out.begin());
    begin_ += got;
    while (got < out.size() && !ended_) {
        const std::size_t n = source_.Read(out.subspan(got));
        ended_ = n == 0;
        got += n;
    }
    return got;
}

Header ReadHeader(Input& input)
{
    // An empty input gets its own message, apart from a wrong first line.
    if (input.AtEnd())
        throw AgeError(ErrorKind::HeaderMalformed, "This is not a valid age file: it is empty.");
    Header header;
    std::string& raw = header.macInput;
    std::string line = input.ReadLine(MaxHeaderSize);
    if (line != VersionLine) {
        if (line == "-----BEGIN AGE ENCRYPTED FILE-----")
            throw AgeError(ErrorKind::HeaderMalformed,
                           "This age file is ASCII-armored; only binary age files are read here.");
        if (line.starts_with(VersionPrefix))
            throw AgeError(ErrorKind::HeaderMalformed,
                           "This age file has a version this program does not read (only v1).");
        throw AgeError(ErrorKind::HeaderMalformed, "This is not an age file: it does not start with \"" +
                                                       std::string(VersionLine) + "\".");
    }
    // macInput begins with the version line and its line feed, as WriteHeader writes them.
    raw = line + '\n';
    for (;;) {
        line = input.ReadLine(MaxHeaderSize - raw.size());
        // Tested before "->". Only "---" joins macInput, without the space and MAC, matching what
        // WriteHeader authenticates.
        if (line.starts_with("---")) {
            ParseMacLine(line, header);
            raw += "---";
            break;
        }
        if (!line.starts_with("->"))
            ThrowMalformed("a line that is neither a recipient stanza nor the MAC");
        raw += line;
        raw += '\n';
        Stanza stanza{ParseArgumentLine(line), {}};
        stanza.body = ReadBody(input, raw);
        header.stanzas.push_back(std::move(stanza));
    }
    // A header that goes straight from version to MAC is refused.
    if (header.stanzas.empty())
        ThrowMalformed("no recipient stanza");
    return header;
}

} // namespace detail

Header ParseHeader(std::span<const std::uint8_t> bytes, std::size_t* headerSize)
{
    // A whole buffer goes through the same line reader as a stream, so both take the same grammar.
    SpanSource source(bytes);
    detail::Input input(source);
    Header header = detail::ReadHeader(input);
    // The MAC line is of fixed length: " " + 43 characters + line feed after what the MAC covers.
    if (headerSize != nullptr)
        *headerSize = header.macInput.size() + 1 + detail::MacChars + 1;
    return header;
}

std::string WriteHeader(const std::vector<Stanza>& stanzas, const SecretBuffer& fileKey)
{
    if (stanzas.empty())
        throw std::invalid_argument("an age header needs at least one stanza");
    std::string text(detail::VersionLine);
    text += '\n';
    for (const Stanza& stanza : stanzas) {
        // Every argument is checked, so the written header parses back under ReadHeader's rules.
        if (stanza.arguments.empty() ||
            !std::all_of(stanza.arguments.begin(), stanza.arguments.end(),
                         [](const std::string& a) { return detail::IsArgument(a); }))
            throw std::invalid_argument("a stanza argument must be one or more visible characters");
        // With a leading space per argument, this gives "-> X25519 share".
        text += "->";
        for (const std::string& argument : stanza.arguments)
            text += ' ' + argument;
        text += '\n';
        const std::string body = Base64Encode(stanza.body);
        // Full lines, then a shorter last line: empty when the body fills its last line.
        std::size_t at = 0;
        // For example, a 48-byte body is 64 characters: one full line, then the empty line that
        // ends the body.
        for (; body.size() - at >= detail::ColumnsPerLine; at += detail::ColumnsPerLine)
            text.append(body, at, detail::ColumnsPerLine) += '\n';
        text.append(body, at) += '\n';
    }
    // The MAC covers the text up to and including "---", before the space and MAC characters.
    text += "---";
    const auto mac =
        HeaderMac(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), fileKey);
    text += ' ' + Base64Encode(mac) + '\n';
    return text;
}

std::array<std::uint8_t, 32> HeaderMac(std::span<const std::uint8_t> macInput, const SecretBuffer& fileKey)
{
    // The derived key lives in guarded memory: HKDF with an empty salt and info "header".
    SecretBuffer macKey(HmacSize);
    HkdfSha256(fileKey.bytes(), {}, "header", macKey.bytes());
    std::array<std::uint8_t, 32> mac{};
    HmacSha256(macKey.bytes(), macInput, mac);
    return mac;
}

SecretBuffer UnwrapFileKey(const Header& header, std::span<const X25519Identity> identities)
{
    const bool passphrase = std::any_of(header.stanzas.begin(), header.stanzas.end(), [](const Stanza& s) {
        return !s.arguments.empty() && s.arguments.front() == "scrypt";
    });
    // A passphrase stanza promises that only the passphrase's holder made the file.
    if (passphrase && header.stanzas.size() > 1)
        detail::ThrowMalformed("a passphrase stanza beside other stanzas");
    // Identities form the outer loop, so the earliest identity that opens any stanza wins.
    for (const X25519Identity& identity : identities) {
        for (const Stanza& stanza : header.stanzas) {
            // Per its declaration, Unwrap throws for a malformed X25519 stanza, which ends the
            // whole search.
            std::optional<SecretBuffer> fileKey = identity.Unwrap(stanza);
            if (!fileKey)
                continue;
            const auto mac =
                HeaderMac(std::span(reinterpret_cast<const std::uint8_t*>(header.macInput.data()),
                                    header.macInput.size()),
                          *fileKey);
            // Compared in constant time. A mismatch throws at once; no other stanza or identity is
            // tried.
            if (sodium_memcmp(mac.data(), header.mac.data(), mac.size()) != 0)
                throw AgeError(ErrorKind::HeaderMacFailed,
                               "This age file's header has been changed or damaged: its MAC does not match.");
            return std::move(*fileKey);
        }
    }
    // A passphrase-only file gets its own message, since no X25519 identity can open it.
    if (passphrase)
        throw AgeError(ErrorKind::NoIdentityMatched,
                       "This age file is protected by a passphrase, not by a key; it cannot be opened here.");
    throw AgeError(ErrorKind::NoIdentityMatched, "The key given does not open this age file.");
}

} // namespace bolthold::age
