// Folder names: the chosen-folder text, the containment behind Lock's refusals, the UTF-8 check on
// records, and the one form paths are compared, recorded and shown in. Paths only, no disk.
#include <bolthold/core/FolderNames.h>

#include <gtest/gtest.h>

#include "NamedRows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using bolthold::core::BaseName;
using bolthold::core::Clean;
using bolthold::core::FromUtf8;
using bolthold::core::IsSameOrInside;
using bolthold::core::IsUtf8;
using bolthold::core::Shown;
using bolthold::core::ToUtf8;

// A path written with '/' as the system writes it.
std::string Native(std::string path)
{
#ifdef _WIN32
    // On Windows each '/' becomes '\', so "/a/b" turns into "\a\b"; elsewhere the text comes back
    // unchanged, which lets one table of expected paths serve both systems.
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}

// ---- BaseName ----------------------------------------------------------------------------------

struct BaseNameCase
{
    // The row's name, which RowName makes the test's name and PrintTo prints when the row fails.
    const char* name;
    std::string path; // UTF-8
    std::string expected;
};

class BaseNameOf : public ::testing::TestWithParam<BaseNameCase>
{
};

TEST_P(BaseNameOf, IsTheLastNameWithoutItsLastDot)
{
    // Each row's text becomes a path through FromUtf8 before BaseName sees it, and the result is
    // compared as plain text.
    EXPECT_EQ(BaseName(FromUtf8(GetParam().path)), GetParam().expected);
}

std::vector<BaseNameCase> BaseNameRows()
{
    // The last name is taken after cleaning and cut at its last dot wherever that dot stands:
    // "/data/a.b.c" gives "a.b", ".hidden" gives an empty name and "..x" keeps only ".". A
    // trailing separator is ignored, and "/data/x/.." is first cleaned to "/data", giving "data".
    // The root and the empty path give empty names.
    std::vector<BaseNameCase> rows{
        {"PlainName", "/home/ann/Photos", "Photos"},
        {"NameWithAnExtension", "/home/ann/Photos.old", "Photos"},
        {"OnlyTheLastDotGoes", "/data/a.b.c", "a.b"},
        {"OnlyDotComesFirst", "/home/ann/.hidden", ""},
        {"LeadingDotAndAnother", "/home/ann/.config.d", ".config"},
        {"TwoLeadingDots", "/data/..x", "."},
        {"TrailingDot", "/data/name.", "name"},
        {"TrailingSeparator", "/data/Photos.old/", "Photos"},
        {"Root", "/", ""},
        {"DotInAParentOnly", "/srv/site.d/images", "images"},
        {"SpacesAndDots", "/data/my tax. 2024.final", "my tax. 2024"},
        {"Unicode", "/data/Fotos Ürlaub.2024", "Fotos Ürlaub"},
        {"RelativePath", "Photos.old", "Photos"},
        {"DotDotAtTheEnd", "/data/x/..", "data"},
        {"DotDotUpToTheRoot", "/data/..", ""},
        {"Empty", "", ""},
    };
#ifdef _WIN32
    // A drive root, with or without its separator, has no last name, and forward slashes, a
    // trailing one included, are read as separators.
    rows.push_back({"DriveRoot", "C:\\", ""});
    rows.push_back({"BareDrive", "c:", ""});
    rows.push_back({"WindowsFolder", "C:\\Users\\ann\\Tax.2023", "Tax"});
    rows.push_back({"ForwardSlashesAndATrailingOne", "C:/Users/ann/Tax.2023/", "Tax"});
#else
    // Backslashes and colons are ordinary characters in names here.
    rows.push_back({"BackslashInAName", "/data/a\\b.txt", "a\\b"});
    // A name that would be a drive on Windows is kept whole here, colon included.
    rows.push_back({"ColonName", "/data/c:", "c:"});
#endif
    return rows;
}

// RowName makes each row's name the last part of the test's name, as in
// Paths/BaseNameOf.IsTheLastNameWithoutItsLastDot/PlainName.
INSTANTIATE_TEST_SUITE_P(Paths, BaseNameOf, ::testing::ValuesIn(BaseNameRows()), RowName<BaseNameCase>);

// ---- IsSameOrInside ----------------------------------------------------------------------------

struct InsideCase
{
    const char* name;
    std::string inner;
    std::string outer;
    bool expected;
};

class SameOrInside : public ::testing::TestWithParam<InsideCase>
{
};

TEST_P(SameOrInside, ComparesCleanedPathsNameByName)
{
    const InsideCase& row = GetParam();
    // Argument order matters: the first path is tested for being equal to or inside the second, so
    // swapping the Child row's paths gives the Parent row's false.
    EXPECT_EQ(IsSameOrInside(FromUtf8(row.inner), FromUtf8(row.outer)), row.expected);
}

std::vector<InsideCase> InsideRows()
{
    // Paths are compared name by name after cleaning, not as strings: "/a/bc" begins with the text
    // "/a/b" but is not inside it, and "/a/b/../c" cleans to "/a/c", outside "/a/b". A relative
    // path is never inside a full one, and an empty path on either side gives false.
    std::vector<InsideCase> rows{
        {"Same", "/a/b", "/a/b", true},
        {"Child", "/a/b/c", "/a/b", true},
        {"Grandchild", "/a/b/c/d", "/a/b", true},
        {"Parent", "/a", "/a/b", false},
        {"SharedPrefixIsNoParent", "/a/bc", "/a/b", false},
        {"Sibling", "/a/c", "/a/b", false},
        {"EverythingIsInsideTheRoot", "/x/y", "/", true},
        {"RootIsInsideItself", "/", "/", true},
        {"TrailingSeparator", "/a/b/c", "/a/b/", true},
        {"DotSegment", "/a/./b/c", "/a/b", true},
        {"DotDotLeavesTheFolder", "/a/b/../c", "/a/b", false},
        {"DotDotStaysInside", "/a/b/c/../d", "/a/b", true},
        {"DotDotBackToTheFolder", "/a/b/c/..", "/a/b", true},
        {"RelativeCleaned", "x/../a/b", "a", true},
        {"RelativeIsNotInsideAFullPath", "a/b", "/a", false},
        {"EmptyInner", "", "/a", false},
        {"EmptyOuter", "/a", "", false},
    };
#ifdef _WIN32
    // On Windows drive letters and names match regardless of case, both separators count, and a
    // drive root holds everything on its drive but lies inside none of its folders.
    rows.push_back({"LetterCaseDoesNotCount", "C:/a/B", "c:/A/b", true});
    rows.push_back({"MixedSeparators", "C:\\a\\b", "C:/a", true});
    rows.push_back({"InsideADriveRoot", "C:\\x\\y", "C:\\", true});
    rows.push_back({"OtherDrive", "D:\\a", "C:\\a", false});
    rows.push_back({"SharedPrefixWithBackslashes", "C:\\a\\bc", "C:\\a\\b", false});
    rows.push_back({"DriveRootIsNotInsideAFolder", "C:\\", "C:\\a", false});
#else
    // Elsewhere letter case counts and a backslash belongs to the name, so "/a\b" is one name
    // beside "a", not inside it.
    rows.push_back({"LetterCaseCounts", "/a/B", "/a/b", false});
    rows.push_back({"BackslashIsPartOfAName", "/a\\b", "/a", false});
#endif
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Paths, SameOrInside, ::testing::ValuesIn(InsideRows()), RowName<InsideCase>);

// ---- IsUtf8 ------------------------------------------------------------------------------------

struct Utf8Case
{
    const char* name;
    std::string text;
    bool expected;
};

class Utf8Check : public ::testing::TestWithParam<Utf8Case>
{
};

TEST_P(Utf8Check, AcceptsWellFormedTextOnly)
{
    EXPECT_EQ(IsUtf8(GetParam().text), GetParam().expected);
}

// Accepted rows cover well-formed sequences of each length and an embedded NUL, built with an
// explicit length of 3 so the NUL is not taken as the end. Literals are split so that a hex escape
// cannot swallow a following character that is itself a hex digit, such as the 'A' in
// ContinuationMissing.
INSTANTIATE_TEST_SUITE_P(Texts, Utf8Check,
                         ::testing::Values(Utf8Case{"Empty", "", true},
                                           Utf8Case{"Ascii", "/home/ann/Photos", true},
                                           Utf8Case{"TwoBytes", "\xC3\xA9", true},
                                           Utf8Case{"ThreeBytes", "\xE5\x86\x99", true},
                                           Utf8Case{"FourBytes", "\xF0\x9F\x99\x82", true},
                                           Utf8Case{"HighestCodePoint", "\xF4\x8F\xBF\xBF", true},
                                           Utf8Case{"EmbeddedNul", std::string("a\0b", 3), true},
                                           Utf8Case{"LoneContinuationByte", "\x80", false},
                                           Utf8Case{"OverlongTwoBytes", "\xC0\xAF", false},
                                           Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", false},
                                           Utf8Case{"OverlongFourBytes", "\xF0\x80\x80\xAF", false},
                                           Utf8Case{"Surrogate", "\xED\xA0\x80", false},
                                           Utf8Case{"AboveTheHighestCodePoint", "\xF4\x90\x80\x80", false},
                                           Utf8Case{"LeadByteNeverUsed", "\xF5\x80\x80\x80", false},
                                           Utf8Case{"CutShort", "ok\xE5\xAF", false},
                                           Utf8Case{"ContinuationMissing",
                                                    "\xE5"
                                                    "A"
                                                    "\x99",
                                                    false},
                                           Utf8Case{"Latin1",
                                                    "Fotos \xDC"
                                                    "rlaub",
                                                    false}),
                         RowName<Utf8Case>);

// ---- Clean and Shown ---------------------------------------------------------------------------

struct CleanCase
{
    const char* name;
    std::string path;
    std::string shown; // with '/' for the system's separator
};

class CleanForm : public ::testing::TestWithParam<CleanCase>
{
};

TEST_P(CleanForm, IsLexicallyNormalWithTheSystemsSeparatorsAndNoTrailingOne)
{
    const CleanCase& row = GetParam();
    // Expected texts are written with '/' and passed through Native, so on Windows each row also
    // checks that every separator comes out as '\'.
    EXPECT_EQ(Shown(FromUtf8(row.path)), Native(row.shown));
    // Clean returns a path, so ToUtf8 turns it back into text for the same comparison Shown's
    // output gets.
    EXPECT_EQ(ToUtf8(Clean(FromUtf8(row.path))), Native(row.shown));
    // Clean is the final form: cleaning again changes nothing.
    EXPECT_EQ(Shown(Clean(FromUtf8(row.path))), Native(row.shown));
}

std::vector<CleanCase> CleanRows()
{
    // Cleaning drops "." names, resolves ".." against the name before it, merges doubled
    // separators and drops a trailing one, so "/a/b/../c" becomes "/a/c" and "a/b/.." becomes "a".
    // The root keeps its single separator, the empty path stays empty, and names with non-ASCII
    // characters or braces pass through untouched.
    std::vector<CleanCase> rows{
        {"AlreadyClean", "/a/b", "/a/b"},
        {"TrailingSeparator", "/a/b/", "/a/b"},
        {"DotSegment", "/a/./b", "/a/b"},
        {"DotDot", "/a/b/../c", "/a/c"},
        {"DoubleSeparator", "/a//b", "/a/b"},
        {"Root", "/", "/"},
        {"RelativeDotDot", "a/b/..", "a"},
        {"Empty", "", ""},
        {"Unicode", "/tmp/Fotos – Ürlaub 写真", "/tmp/Fotos – Ürlaub 写真"},
        {"TheLockName", "/w/.{21EC2020-3AEA-1069-A2DD-08002B30309D}",
         "/w/.{21EC2020-3AEA-1069-A2DD-08002B30309D}"},
    };
#ifdef _WIN32
    // A drive folder loses its trailing separator but a drive root keeps it, and the drive letter
    // keeps the case it was written in, as "c:/x/../y" becoming "c:\y" shows.
    rows.push_back({"DriveFolderWithATrailingSeparator", "C:/a/b/", "C:\\a\\b"});
    rows.push_back({"DriveRootKeepsItsSeparator", "C:\\", "C:\\"});
    rows.push_back({"DriveDotDot", "c:/x/../y", "c:\\y"});
#else
    // The backslash stays inside the name; only the trailing '/' goes.
    rows.push_back({"BackslashIsPartOfAName", "/a\\b/", "/a\\b"});
#endif
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Paths, CleanForm, ::testing::ValuesIn(CleanRows()), RowName<CleanCase>);

struct Utf8PathCase
{
    const char* name;
    std::string path;
    std::string lastName;
};

class Utf8Path : public ::testing::TestWithParam<Utf8PathCase>
{
};

TEST_P(Utf8Path, ComesBackByteForByte)
{
    const Utf8PathCase& row = GetParam();
    // Converting to a path and back must give the exact same bytes, including characters outside
    // the basic plane.
    EXPECT_EQ(ToUtf8(FromUtf8(row.path)), row.path);
    // filename() of the converted path, turned back into UTF-8, must equal the row's last name, so
    // the last name survives the conversion intact.
    EXPECT_EQ(ToUtf8(FromUtf8(row.path).filename()), row.lastName);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Utf8Path,
    ::testing::Values(Utf8PathCase{"Ascii", "/tmp/plain", "plain"},
                      Utf8PathCase{"Unicode", "/tmp/Fotos – Ürlaub 写真", "Fotos – Ürlaub 写真"},
                      Utf8PathCase{"BeyondTheBasicPlane", "/tmp/🙂 smile", "🙂 smile"},
                      Utf8PathCase{"TheLockName", "/tmp/.{21EC2020-3AEA-1069-A2DD-08002B30309D}",
                                   ".{21EC2020-3AEA-1069-A2DD-08002B30309D}"}),
    RowName<Utf8PathCase>);

} // namespace
