/*
 * Converts between UTF-8 text and `std::filesystem` paths, normalises paths, and tests whether one
 * folder lies inside another. `Clean` is the common step: `Shown`, `BaseName` and `IsSameOrInside`
 * all pass their paths through it, so they agree on separators and trailing slashes. `SameName`
 * compares one path component. On Windows it ignores case through `towupper` on each wide
 * character; elsewhere it is an exact match. `IsUtf8` checks raw bytes and touches no paths.
 */
#include <bolthold/core/FolderNames.h>

#include <algorithm>
#include <cwctype>

namespace fs = std::filesystem;

namespace bolthold::core {

fs::path FromUtf8(std::string_view text)
{
    // Building a `u8string` makes the path constructor read the bytes as UTF-8, whatever the
    // process locale is.
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string ToUtf8(const fs::path& path)
{
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

fs::path Clean(const fs::path& path)
{
    if (path.empty())
        return {};
    fs::path clean = path.lexically_normal();
    // `make_preferred` turns separators into the platform's own: backslashes on Windows, unchanged
    // on POSIX.
    clean.make_preferred();
    // "a/b/" normalises to "a/b/": drop the empty last component unless only the root is left.
    if (!clean.has_filename() && clean.has_relative_path())
        clean = clean.parent_path();
    return clean;
}

std::string Shown(const fs::path& path)
{
    return ToUtf8(Clean(path));
}

std::string BaseName(const fs::path& path)
{
    const fs::path clean = Clean(path);
    if (clean.empty() || !clean.has_relative_path())
        return {}; // a root, "/" or "C:\"
    std::string name = ToUtf8(clean.filename());
    if (name == "." || name == "..")
        return {};
    // Only the part from the last dot on is cut off. "report.tar.gz" gives "report.tar", and a
    // name with no dot stays whole.
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

namespace {

bool SameName(const fs::path& a, const fs::path& b)
{
#ifdef _WIN32
    const std::wstring& x = a.native();
    const std::wstring& y = b.native();
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](wchar_t l, wchar_t r) {
               return std::towupper(static_cast<wint_t>(l)) == std::towupper(static_cast<wint_t>(r));
           });
#else
    return a == b;
#endif
}

} // namespace

// Components are compared whole, so "/a/bc" is not inside "/a/b". "C:\a\b" is inside "C:\a", and
// also inside "c:\A" on Windows.
bool IsSameOrInside(const fs::path& inner, const fs::path& outer)
{
    const fs::path in = Clean(inner);
    const fs::path out = Clean(outer);
    if (in.empty() || out.empty())
        return false;
    auto i = in.begin();
    // `i` advances in step with `o`, so `inner` may have more components than `outer` but never
    // fewer.
    for (auto o = out.begin(); o != out.end(); ++o, ++i) {
        if (o->empty())
            continue; // the empty last element of a root such as "/"
        if (i == in.end() || !SameName(*i, *o))
            return false;
    }
    return true;
}

bool IsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 can only start overlong two-byte forms, and leads above 0xF4 give code
        // points past 0x10FFFF, so both are rejected here.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            point = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            point = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            point = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut short by the end of the text is invalid.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Overlong three- and four-byte forms show only after decoding. E0 80 80 decodes to 0,
        // which is below 0x800, so it is rejected.
        const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
        // F4 90 80 80 decodes to 0x110000 and fails the range test. Encoded surrogate halves
        // (D800–DFFF) are refused too.
        if (overlong || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace bolthold::core
