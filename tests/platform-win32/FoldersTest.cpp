// The folder tree's reading: which entries are shown, and in what order.
#include <bolthold/platform/win32/Folders.h>
#include <bolthold/platform/win32/ProductPage.h>

#include "TempDir.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace bolthold::platform::win32 {
namespace {

using platform::testing::TempDir;
using Names = std::vector<std::wstring>;

// create_directories returns false when the path already exists, so a duplicate folder fails the
// assert; an attributes value of 0 leaves the folder as it was created.
void MakeFolder(const fs::path& path, DWORD attributes = 0)
{
    ASSERT_TRUE(fs::create_directories(path)) << path;
    if (attributes != 0) {
        // Hidden and system attributes are set after creation, through SetFileAttributesW.
        ASSERT_TRUE(::SetFileAttributesW(path.c_str(), attributes)) << path;
    }
}

struct AttributeCase
{
    const char* name;
    DWORD attributes;
    bool listed;
};

std::ostream& operator<<(std::ostream& out, const AttributeCase& c)
{
    return out << c.name;
}

class AttributeFilter : public ::testing::TestWithParam<AttributeCase>
{
};

// IsListedFolder decides from the raw attribute bits alone, without touching the disk.
TEST_P(AttributeFilter, ShowsPlainFoldersOnly)
{
    EXPECT_EQ(IsListedFolder(GetParam().attributes), GetParam().listed);
}

// The directory bit is required; read-only, archive and compressed bits do not hide a folder,
// while hidden, system or reparse-point each exclude it, and files are never listed.
INSTANTIATE_TEST_SUITE_P(
    Folders, AttributeFilter,
    ::testing::Values(
        AttributeCase{"folder", FILE_ATTRIBUTE_DIRECTORY, true},
        AttributeCase{"read_only_folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY, true},
        AttributeCase{"archived_folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE, true},
        AttributeCase{"compressed_folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_COMPRESSED, true},
        AttributeCase{"hidden_folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, false},
        AttributeCase{"system_folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM, false},
        AttributeCase{"junction_or_link", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, false},
        AttributeCase{"hidden_system_folder",
                      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false},
        AttributeCase{"file", FILE_ATTRIBUTE_NORMAL, false},
        AttributeCase{"archived_file", FILE_ATTRIBUTE_ARCHIVE, false}),
    testing::CaseName());

struct OrderCase
{
    const char* name;
    Names given;
    Names sorted;
};

std::ostream& operator<<(std::ostream& out, const OrderCase& c)
{
    return out << c.name;
}

class NameOrder : public ::testing::TestWithParam<OrderCase>
{
};

// SortFolderNames sorts the vector in place.
TEST_P(NameOrder, IgnoresLetterCase)
{
    Names names = GetParam().given;
    SortFolderNames(names);
    EXPECT_EQ(names, GetParam().sorted);
}

// The comparison ignores letter case, puts a prefix first ("Photo" before "photos"), and puts the
// upper-case twin first; the accented names sort after "zebra", so this is not a dictionary order
// that would place É next to E.
INSTANTIATE_TEST_SUITE_P(
    Folders, NameOrder,
    ::testing::Values(
        OrderCase{"mixed_case", {L"cherry", L"Banana", L"apple"}, {L"apple", L"Banana", L"cherry"}},
        OrderCase{"capitals_do_not_come_first", {L"b", L"C", L"A"}, {L"A", L"b", L"C"}},
        OrderCase{"prefix_first", {L"Photos 2", L"photos", L"Photo"}, {L"Photo", L"photos", L"Photos 2"}},
        OrderCase{"case_twins_in_a_fixed_order", {L"x", L"X"}, {L"X", L"x"}},
        OrderCase{"letters_beyond_ascii",
                  {L"\u00e9t\u00e9", L"\u00c9cole", L"zebra"},
                  {L"zebra", L"\u00c9cole", L"\u00e9t\u00e9"}}),
    testing::CaseName());

TEST(SubFolders, ListsVisibleFoldersOnlyInCaseBlindOrder)
{
    TempDir dir;
    MakeFolder(dir / "cherry");
    MakeFolder(dir / "Banana");
    MakeFolder(dir / "apple");
    // A folder nested inside "apple" must not appear: the listing reads only one level.
    MakeFolder(dir / "apple" / "core"); // one level only
    MakeFolder(dir / "secret", FILE_ATTRIBUTE_HIDDEN);
    MakeFolder(dir / "sysdir", FILE_ATTRIBUTE_SYSTEM);
    // This name sorts after "cherry", which matches the letters_beyond_ascii order.
    MakeFolder(dir / L"\u00c4rger");
    // A plain file in the folder is left out.
    platform::testing::WriteText(dir / "file.txt", "not a folder");
    EXPECT_EQ(SubFolders(dir.path()), (Names{L"apple", L"Banana", L"cherry", L"\u00c4rger"}));
}

// Wine cannot make a junction, and makes nothing for CreateSymbolicLinkW, but shows a link of the
// host as a reparse point: the build makes such links beside this program (see CMakeLists.txt).
TEST(SubFolders, LeavesOutALinkToAFolder)
{
    // The links are looked for beside the test program, through ProgramFolder from ProductPage.h.
    const fs::path links = ProgramFolder() / "folder-links";
    if (!fs::exists(links / "with-link"))
        GTEST_SKIP() << "no folder links were made for this run; the attribute filter covers them";
    const DWORD attributes = ::GetFileAttributesW((links / "with-link" / "shortcut").c_str());
    // Unless the link really carries the reparse-point bit here, the checks below would prove
    // nothing.
    ASSERT_NE(attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << "the link is not a reparse point here";
    // The folder holds "plain", "target" and the link "shortcut"; only the link is dropped.
    EXPECT_EQ(SubFolders(links / "with-link"), (Names{L"plain", L"target"}));
    // A folder whose only child is a link counts as having no subfolders, which matches its empty
    // listing.
    EXPECT_FALSE(HasSubFolders(links / "link-only"));
    EXPECT_TRUE(SubFolders(links / "link-only").empty());
}

// A missing path and a path that names a file both give an empty list rather than an error.
TEST(SubFolders, IsEmptyForAFolderThatCannotBeRead)
{
    TempDir dir;
    EXPECT_TRUE(SubFolders(dir / "missing").empty());
    platform::testing::WriteText(dir / "file.txt", "x");
    EXPECT_TRUE(SubFolders(dir / "file.txt").empty());
}

TEST(SubFolders, ReadsADriveRootAndAPathPastMaxPath)
{
    // The root of C: is expected to contain at least one listed folder.
    EXPECT_FALSE(SubFolders(fs::path(L"C:\\")).empty());
    TempDir dir;
    // Made and removed through the \\?\ form: the C runtime's file functions stop at MAX_PATH.
    std::vector<std::wstring> levels{dir.path().wstring()};
    // Each level adds 26 characters; the loop stops once the deepest path reaches 280 characters,
    // which is past MAX_PATH (260).
    while (levels.back().size() < MAX_PATH + 20) {
        levels.push_back(levels.back() + L"\\a-rather-long-folder-name");
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + levels.back()).c_str(), nullptr)) << ::GetLastError();
    }
    // The parent's own path is shorter than 280 characters, but the path of its one child is at
    // least 280, so listing it means reading past MAX_PATH.
    const fs::path parent(levels[levels.size() - 2]);
    EXPECT_EQ(SubFolders(parent), (Names{L"a-rather-long-folder-name"}));
    EXPECT_TRUE(HasSubFolders(parent));
    // Folders are removed deepest first; the loop stops before levels[0], the temporary folder
    // itself, which TempDir cleans up.
    for (auto level = levels.rbegin(); level + 1 != levels.rend(); ++level)
        ::RemoveDirectoryW((L"\\\\?\\" + *level).c_str());
}

// Names a plain path would change: "foo." and "sp " are taken for the "foo" and "sp" beside them, and
// "CON" and "aux" for devices. The tree lists and opens the folder named.
TEST(SubFolders, ReadsTheFolderNamedNotTheOneBesideIt)
{
    TempDir dir;
    const std::wstring extended = L"\\\\?\\" + dir.path().wstring() + L"\\";
    // Each parent comes before its "inside" child in this list, so it already exists when the
    // child is made.
    for (const wchar_t* name : {L"foo", L"foo.", L"sp", L"sp ", L"CON", L"aux", L"foo.\\inside-dot",
                                L"sp \\inside-space", L"CON\\inside-con", L"aux\\inside-aux"})
        ASSERT_TRUE(::CreateDirectoryW((extended + name).c_str(), nullptr)) << ::GetLastError();

    // All six names come back exactly as made, including the trailing dot and space, in case-blind
    // order.
    EXPECT_EQ(SubFolders(dir.path()), (Names{L"aux", L"CON", L"foo", L"foo.", L"sp", L"sp "}));
    EXPECT_EQ(SubFolders(dir / L"foo."), (Names{L"inside-dot"}));
    EXPECT_TRUE(HasSubFolders(dir / L"foo."));
    // The plain "foo" has no children; they exist only under "foo.", so reading "foo." did not
    // open its neighbour.
    EXPECT_TRUE(SubFolders(dir / L"foo").empty());
    EXPECT_FALSE(HasSubFolders(dir / L"foo"));
    EXPECT_EQ(SubFolders(dir / L"sp "), (Names{L"inside-space"}));
    EXPECT_FALSE(HasSubFolders(dir / L"sp"));
    // CON and aux open as ordinary folders, not as devices.
    EXPECT_EQ(SubFolders(dir / L"CON"), (Names{L"inside-con"}));
    EXPECT_TRUE(HasSubFolders(dir / L"aux"));
}

// One row: the folders to make with their attributes, whether to add a file, and the expected
// HasSubFolders result.
struct ProbeCase
{
    const char* name;
    std::vector<std::pair<const wchar_t*, DWORD>> folders; // attributes 0: plain
    bool file;
    bool has;
};

std::ostream& operator<<(std::ostream& out, const ProbeCase& c)
{
    return out << c.name;
}

class SubFolderProbe : public ::testing::TestWithParam<ProbeCase>
{
};

TEST_P(SubFolderProbe, AgreesWithTheListing)
{
    const ProbeCase& c = GetParam();
    TempDir dir;
    for (const auto& [name, attributes] : c.folders)
        MakeFolder(dir / name, attributes);
    if (c.file)
        platform::testing::WriteText(dir / "file.txt", "x");
    EXPECT_EQ(HasSubFolders(dir.path()), c.has);
    // HasSubFolders must agree with whether SubFolders finds anything.
    EXPECT_EQ(HasSubFolders(dir.path()), !SubFolders(dir.path()).empty());
}

// A hidden folder alone gives false; alongside a plain folder, the plain one makes it true.
INSTANTIATE_TEST_SUITE_P(
    Folders, SubFolderProbe,
    ::testing::Values(ProbeCase{"empty", {}, false, false}, ProbeCase{"files_only", {}, true, false},
                      ProbeCase{"hidden_folder_only", {{L"h", FILE_ATTRIBUTE_HIDDEN}}, false, false},
                      ProbeCase{"system_folder_only", {{L"s", FILE_ATTRIBUTE_SYSTEM}}, true, false},
                      ProbeCase{"one_folder", {{L"f", 0}}, false, true},
                      ProbeCase{"hidden_and_plain", {{L"a", FILE_ATTRIBUTE_HIDDEN}, {L"b", 0}}, true, true}),
    testing::CaseName());

TEST(SubFolderProbe, IsFalseForAMissingFolder)
{
    TempDir dir;
    // A missing folder is reported as having no subfolders.
    EXPECT_FALSE(HasSubFolders(dir / "missing"));
}

} // namespace
} // namespace bolthold::platform::win32
