// The public age test vectors of vectors/ (format in vectors/README.txt), read for the tests.
#pragma once

#include "AgeTestSupport.h"

#include <zlib.h>

#include <map>
#include <stdexcept>

namespace age_testing {

// fields is a multimap because keys such as identity can repeat. Field returns the first value for
// a key, or an empty string when the key is absent, so absent and empty values look alike.
struct Vector
{
    std::string name;
    std::multimap<std::string, std::string> fields;
    Bytes file;

    std::string Field(const std::string& key) const
    {
        const auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    }
};

inline std::filesystem::path VectorFolder()
{
    return std::filesystem::path(BOLTHOLD_TEST_DATA) / "vectors";
}

inline Bytes Inflate(const Bytes& compressed)
{
    // Inflates into a 64 KiB block and appends what each pass produced until inflate stops
    // returning Z_OK. Only Z_STREAM_END counts as success, so cut or corrupt input throws, after
    // inflateEnd has freed the stream.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throw std::runtime_error("inflateInit failed");
    Bytes out;
    std::uint8_t block[65536];
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = block;
        stream.avail_out = sizeof block;
        status = inflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), block, block + (sizeof block - stream.avail_out));
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("a compressed vector does not inflate");
    return out;
}

// "key: value" lines, an empty line, then the age file (zlib-compressed when the header says so).
inline Vector ReadVector(const std::filesystem::path& path)
{
    const Bytes all = ReadAll(path);
    const std::string text(all.begin(), all.end());
    // The header ends at the first blank line. The age file starts two bytes after it, and in the
    // multimap its bytes are kept as they are.
    const std::size_t blank = text.find("\n\n");
    if (blank == std::string::npos)
        throw std::runtime_error(path.string() + " has no empty line after its header");
    Vector v{
        path.filename().string(), {}, Bytes(all.begin() + static_cast<std::ptrdiff_t>(blank) + 2, all.end())};
    std::size_t at = 0;
    while (at < blank) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        // Each header line splits at its first ": ". Example: "expect: success" stores the key
        // expect with the value success. A line without ": " throws.
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos)
            throw std::runtime_error(path.string() + ": header line without \": \"");
        v.fields.emplace(line.substr(0, colon), line.substr(colon + 2));
        at = end + 1;
    }
    if (v.Field("compressed") == "zlib")
        v.file = Inflate(v.file);
    return v;
}

} // namespace age_testing
