// The extended-length form every Windows file call on a chosen path gets, and back for the user.
#include <bolthold/platform/os/WindowsPaths.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace bolthold::platform {
namespace {

// One row: the input path, the base that relative input is resolved against, the expected extended
// form, and what DisplayPath should give back for it.
struct ExtendedCase
{
    const char* name;
    const wchar_t* path;
    const wchar_t* base;
    const wchar_t* extended;
    const wchar_t* shown; // DisplayPath of extended
};

// Lets gtest print a row by its name.
std::ostream& operator<<(std::ostream& out, const ExtendedCase& c)
{
    return out << c.name;
}

// The fixture adds nothing; it exists so TEST_P can take ExtendedCase rows.
class ExtendedPathCases : public ::testing::TestWithParam<ExtendedCase>
{
};

// Checks each row three ways: building the extended form, showing it back to the user, and passing
// an already extended path through unchanged.
TEST_P(ExtendedPathCases, KeepEveryNameAsWrittenAndComeBackForTheUser)
{
    const ExtendedCase& c = GetParam();
    EXPECT_EQ(ExtendedPath(c.path, c.base), c.extended);
    EXPECT_EQ(DisplayPath(c.extended), c.shown);
    // Already extended: kept as it is.
    EXPECT_EQ(ExtendedPath(ExtendedPath(c.path, c.base)), c.extended);
}

// The rows keep trailing dots, trailing spaces and reserved names. Slashes and doubled separators
// are normalized, and "." and ".." are resolved by name, never above the root. "..." stays a name.
// UNC paths take the "\\?\UNC\" form, and a bare share gets a trailing backslash. "\f" takes the
// base's drive or share. "c:f" uses the base folder only on the base's own drive, matched without
// regard to case; "D:f" goes to the root of D:. The final lambda names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExtendedPathCases,
    ::testing::Values(
        ExtendedCase{"DriveRoot", L"C:\\", L"", L"\\\\?\\C:\\", L"C:\\"},
        ExtendedCase{"TrailingDotKept", L"C:\\e\\foo.", L"", L"\\\\?\\C:\\e\\foo.", L"C:\\e\\foo."},
        ExtendedCase{"TrailingSpaceKept", L"C:\\e\\sp ", L"", L"\\\\?\\C:\\e\\sp ", L"C:\\e\\sp "},
        ExtendedCase{"TrailingDotOnAFolderOnTheWay", L"C:\\e.\\x", L"", L"\\\\?\\C:\\e.\\x", L"C:\\e.\\x"},
        ExtendedCase{"ReservedNames", L"C:\\CON\\aux", L"", L"\\\\?\\C:\\CON\\aux", L"C:\\CON\\aux"},
        ExtendedCase{"ForwardSlashesAndDoubles", L"C:/e//f/", L"", L"\\\\?\\C:\\e\\f", L"C:\\e\\f"},
        ExtendedCase{"DotsResolvedByName", L"C:\\e\\.\\f\\..\\g", L"", L"\\\\?\\C:\\e\\g", L"C:\\e\\g"},
        ExtendedCase{"DotDotNeverAboveTheRoot", L"C:\\..\\..\\e", L"", L"\\\\?\\C:\\e", L"C:\\e"},
        ExtendedCase{"ThreeDotsIsAName", L"C:\\e\\...", L"", L"\\\\?\\C:\\e\\...", L"C:\\e\\..."},
        ExtendedCase{"Unc", L"\\\\server\\share\\e.", L"", L"\\\\?\\UNC\\server\\share\\e.",
                     L"\\\\server\\share\\e."},
        ExtendedCase{"UncShareRoot", L"\\\\server\\share", L"", L"\\\\?\\UNC\\server\\share\\",
                     L"\\\\server\\share\\"},
        ExtendedCase{"RelativeAgainstTheBase", L"e\\foo.", L"C:\\work", L"\\\\?\\C:\\work\\e\\foo.",
                     L"C:\\work\\e\\foo."},
        ExtendedCase{"RelativeWithDotDot", L"..\\f", L"C:\\work\\in", L"\\\\?\\C:\\work\\f", L"C:\\work\\f"},
        ExtendedCase{"RelativeAgainstAnExtendedBase", L"f", L"\\\\?\\C:\\work", L"\\\\?\\C:\\work\\f",
                     L"C:\\work\\f"},
        ExtendedCase{"FromTheRootOfTheBasesDrive", L"\\f", L"D:\\work", L"\\\\?\\D:\\f", L"D:\\f"},
        ExtendedCase{"FromTheRootOfTheBasesShare", L"\\f", L"\\\\server\\share\\work",
                     L"\\\\?\\UNC\\server\\share\\f", L"\\\\server\\share\\f"},
        ExtendedCase{"DriveRelativeOnTheBasesDrive", L"c:f", L"C:\\work", L"\\\\?\\C:\\work\\f",
                     L"C:\\work\\f"},
        ExtendedCase{"DriveRelativeOnAnotherDrive", L"D:f", L"C:\\work", L"\\\\?\\D:\\f", L"D:\\f"}),
    [](const auto& row) { return std::string(row.param.name); });

// These inputs come back unchanged: an empty path, a relative path with no base or with a relative
// base, a "\\.\" device path, a path already in "\\?\" form (its ".." and trailing dot untouched),
// and a server name without a share.
TEST(ExtendedPath, KeepsWhatItCannotMakeAbsoluteOrAlreadyVerbatim)
{
    EXPECT_EQ(ExtendedPath(L""), L"");
    EXPECT_EQ(ExtendedPath(L"relative\\f"), L"relative\\f");
    EXPECT_EQ(ExtendedPath(L"relative", L"not absolute"), L"relative");
    EXPECT_EQ(ExtendedPath(L"\\\\.\\PhysicalDrive0"), L"\\\\.\\PhysicalDrive0");
    EXPECT_EQ(ExtendedPath(L"\\\\?\\C:\\x\\..\\y."), L"\\\\?\\C:\\x\\..\\y.");
    EXPECT_EQ(ExtendedPath(L"\\\\server"), L"\\\\server") << "no share: not a path to a folder";
}

// A path without the extended prefix, including an empty one, is returned as given.
TEST(DisplayPath, LeavesAPlainPathAlone)
{
    EXPECT_EQ(DisplayPath(L"C:\\e\\foo."), L"C:\\e\\foo.");
    EXPECT_EQ(DisplayPath(L"\\\\server\\share"), L"\\\\server\\share");
    EXPECT_EQ(DisplayPath(L""), L"");
}

} // namespace
} // namespace bolthold::platform
