// Moves that never replace, the hidden and normal attributes, modes, and what the folder lock asks
// of a path before it moves anything.
#include <bolthold/platform/os/FileSystem.h>
#include <bolthold/platform/os/WindowsPaths.h>

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace bolthold::platform {
namespace {

using core::FileSystem;
using core::MoveError;
using core::MoveResult;
using core::PathType;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// Each test starts with a Photos folder holding a.txt and sub/b.bin, whose bytes include a zero,
// so a move that lost or changed bytes would show in ExpectFolderUntouched.
class MoveNoReplaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteText(folder_ / "a.txt", "first");
        // The length 3 is passed because the literal begins with a zero byte, where the plain
        // char-pointer constructor would stop.
        WriteText(folder_ / "sub" / "b.bin", std::string("\0\x01\xff", 3));
    }

    // Called after a refused move: both files must still be in Photos with their content.
    void ExpectFolderUntouched() const
    {
        EXPECT_EQ(ReadText(folder_ / "a.txt"), "first");
        EXPECT_EQ(ReadText(folder_ / "sub" / "b.bin"), std::string("\0\x01\xff", 3));
    }

    TempDir dir_;
    // Built from dir_, which works only because dir_ is declared above it and so is constructed
    // first.
    const fs::path folder_ = dir_ / "Photos";
};

TEST_F(MoveNoReplaceTest, MovesAFolderWithItsFiles)
{
    OsFileSystem os;
    // The first move goes through a core::FileSystem reference, as that interface's callers would
    // make it; the move back uses the free MoveNoReplace.
    FileSystem& files = os;
    // The parent is made first, since a missing target folder is refused with NotFound, as the
    // MoveRefused cases show.
    const fs::path target = dir_ / "elsewhere" / ".{21EC2020-3AEA-1069-A2DD-08002B30309D}";
    fs::create_directory(target.parent_path());

    const MoveResult moved = files.Move(folder_, target);
    ASSERT_TRUE(moved.ok()) << moved.detail;
    // A successful move leaves detail empty; detail carries only a reason for failure.
    EXPECT_TRUE(moved.detail.empty());
    EXPECT_FALSE(fs::exists(folder_));
    EXPECT_EQ(ReadText(target / "a.txt"), "first");
    EXPECT_EQ(ReadText(target / "sub" / "b.bin"), std::string("\0\x01\xff", 3));

    // Moving back restores the fixture, so ExpectFolderUntouched checks the round trip.
    ASSERT_TRUE(MoveNoReplace(target, folder_).ok());
    ExpectFolderUntouched();
}

TEST_F(MoveNoReplaceTest, MovesAFolderWithAUnicodeName)
{
    // The name holds accented Latin letters and CJK characters, given in UTF-8 through u8, so the
    // move must carry a name outside ASCII.
    const fs::path named = dir_ / fs::path(u8"Fotos \u00e9t\u00e9 \u65e5\u672c");
    ASSERT_TRUE(MoveNoReplace(folder_, named).ok());
    EXPECT_EQ(ReadText(named / "a.txt"), "first");
}

enum class Occupant { EmptyFolder, FolderWithFile, File };

struct OccupiedCase
{
    const char* name;
    Occupant occupant;
};

std::ostream& operator<<(std::ostream& out, const OccupiedCase& c)
{
    return out << c.name;
}

class MoveOntoSomething : public MoveNoReplaceTest, public ::testing::WithParamInterface<OccupiedCase>
{
};

// Whatever occupies the target, the move is refused with TargetExists and a reason, and neither
// side changes.
TEST_P(MoveOntoSomething, RefusesAndLeavesBothAlone)
{
    const fs::path target = dir_ / ".lock";
    switch (GetParam().occupant) {
    case Occupant::EmptyFolder:
        fs::create_directory(target);
        break;
    case Occupant::FolderWithFile:
        WriteText(target / "theirs.txt", "theirs");
        break;
    case Occupant::File:
        WriteText(target, "a file");
        break;
    }

    const MoveResult moved = MoveNoReplace(folder_, target);
    EXPECT_EQ(moved.error, MoveError::TargetExists) << moved.detail;
    EXPECT_FALSE(moved.detail.empty());
    ExpectFolderUntouched();
    switch (GetParam().occupant) {
    case Occupant::EmptyFolder:
        EXPECT_TRUE(fs::is_directory(target));
        // An empty folder is the case a plain POSIX rename replaces without a word, so it must
        // still be there and still empty.
        EXPECT_TRUE(fs::is_empty(target)) << "the empty folder was swallowed";
        break;
    case Occupant::FolderWithFile:
        EXPECT_EQ(ReadText(target / "theirs.txt"), "theirs");
        // Their folder must not gain the source's files, as a merge would give it.
        EXPECT_FALSE(fs::exists(target / "a.txt"));
        break;
    case Occupant::File:
        EXPECT_EQ(ReadText(target), "a file");
        break;
    }
}

// The last argument names each instance after its row, giving test names such as
// Targets/MoveOntoSomething.RefusesAndLeavesBothAlone/File.
INSTANTIATE_TEST_SUITE_P(Targets, MoveOntoSomething,
                         ::testing::Values(OccupiedCase{"EmptyFolder", Occupant::EmptyFolder},
                                           OccupiedCase{"FolderWithFile", Occupant::FolderWithFile},
                                           OccupiedCase{"File", Occupant::File}),
                         [](const auto& row) { return std::string(row.param.name); });

struct RefusedCase
{
    const char* name;
    // from and to are joined to the temporary folder with /, so each may hold several names.
    const char* from; // relative to the temporary folder
    const char* to;
    MoveError expected;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c)
{
    return out << c.name;
}

class MoveRefused : public MoveNoReplaceTest, public ::testing::WithParamInterface<RefusedCase>
{
};

// Every refused move reports its error, is not ok, gives a reason and leaves the fixture as it
// was.
TEST_P(MoveRefused, ChangesNothing)
{
    const RefusedCase& c = GetParam();
    const MoveResult moved = MoveNoReplace(dir_ / c.from, dir_ / c.to);
    EXPECT_EQ(moved.error, c.expected) << moved.detail;
    EXPECT_FALSE(moved.ok());
    EXPECT_FALSE(moved.detail.empty());
    ExpectFolderUntouched();
    // OntoItself has to equal from, and that path exists as the source itself, so only the other
    // rows check that nothing was made at to.
    if (std::string(c.to) != c.from) {
        EXPECT_FALSE(fs::exists(dir_ / c.to));
    }
}

// The "other" folder in IntoItselfByDotDot is never made, so the row expects the dot-dot to be
// seen through to Photos/sub/x and reported as IntoItself rather than NotFound;
// MissingTargetFolder expects NotFound without the missing folder being made.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveRefused,
    ::testing::Values(
        RefusedCase{"MissingSource", "Gone", ".lock", MoveError::NotFound},
        RefusedCase{"MissingTargetFolder", "Photos", "no such folder/.lock", MoveError::NotFound},
        RefusedCase{"IntoItself", "Photos", "Photos/.lock", MoveError::IntoItself},
        RefusedCase{"IntoItsSubfolder", "Photos", "Photos/sub/.lock", MoveError::IntoItself},
        RefusedCase{"IntoItselfByDotDot", "Photos", "other/../Photos/sub/x", MoveError::IntoItself},
        RefusedCase{"OntoItself", "Photos", "Photos", MoveError::TargetExists}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MoveNoReplace, EmptyPathsAreRefused)
{
    // An empty source or an empty target is reported as NotFound.
    EXPECT_EQ(MoveNoReplace("", "x").error, MoveError::NotFound);
    EXPECT_EQ(MoveNoReplace("x", "").error, MoveError::NotFound);
}

#ifndef _WIN32
// The link names Photos and goes into Photos; moved as a link this is allowed, while following it
// would make it a move of Photos into itself.
TEST_F(MoveNoReplaceTest, MovesALinkAsALinkEvenIntoTheFolderItNames)
{
    fs::create_directory_symlink(folder_, dir_ / "shortcut");
    const MoveResult moved = MoveNoReplace(dir_ / "shortcut", folder_ / "shortcut");
    ASSERT_TRUE(moved.ok()) << moved.detail;
    EXPECT_TRUE(fs::is_symlink(folder_ / "shortcut"));
    ExpectFolderUntouched();
}

TEST_F(MoveNoReplaceTest, RefusesAnotherVolume)
{
    // /dev/shm is a tmpfs on most machines; the temporary folder usually is not.
    struct stat here;
    struct stat there;
    // The test runs only when /dev/shm is on another device (its st_dev differs from the temporary
    // folder's) and is writable.
    if (::stat(dir_.path().c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 ||
        here.st_dev == there.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable volume at /dev/shm";
    // mkdtemp replaces the six X characters in place, so pattern holds the new folder's path
    // afterwards.
    char pattern[] = "/dev/shm/bolthold-platform-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path other(pattern);

    const MoveResult moved = MoveNoReplace(folder_, other / ".lock");
    EXPECT_EQ(moved.error, MoveError::CrossDevice) << moved.detail;
    // Nothing may be left at the target on the other device.
    EXPECT_FALSE(fs::exists(other / ".lock"));
    ExpectFolderUntouched();
    // The folder on /dev/shm lies outside dir_, so it is removed here by hand.
    fs::remove_all(other);
}

// The umask of the process for one test, restored afterwards.
class ModeTest : public ::testing::Test
{
protected:
    // umask returns the mask it replaces; the fixed 022 makes the modes of new folders known, and
    // TearDown puts the saved mask back.
    void SetUp() override { saved_ = ::umask(022); }
    void TearDown() override { ::umask(saved_); }

    static unsigned ModeOf(const fs::path& p)
    {
        struct stat info;
        info.st_mode = 0;
        EXPECT_EQ(::stat(p.c_str(), &info), 0) << p;
        // Keeps the permission bits and the setuid, setgid and sticky bits, dropping the file type
        // bits of st_mode.
        return info.st_mode & 07777;
    }

    TempDir dir_;
    mode_t saved_ = 022;
};

TEST_F(ModeTest, HiddenLeavesTheOwnerAlone)
{
    const fs::path folder = dir_ / ".lock";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0755);
    // Seeded with a marker so the test can see that success writes no reason.
    std::string why = "untouched";
    ASSERT_TRUE(SetHidden(folder, &why));
    EXPECT_EQ(why, "untouched");
    // Starting from 0755, hiding keeps the owner's rwx and takes everything from group and others.
    EXPECT_EQ(ModeOf(folder), 0700u);
}

struct UmaskCase
{
    mode_t umask;
    unsigned expected;
};

std::ostream& operator<<(std::ostream& out, const UmaskCase& c)
{
    return out << std::oct << "umask " << c.umask;
}

class NormalUnderUmask : public ModeTest, public ::testing::WithParamInterface<UmaskCase>
{
};

// The folder is hidden to 0700 first; SetNormal then gives the owner rwx and the rest 0777 less
// the umask's bits: umask 027 gives 0750, umask 0277 gives 0500 with the owner raised to 0700,
// umask 0777 gives 0700.
TEST_P(NormalUnderUmask, GivesOwnerEverythingAndTheRestAsTheUmaskSays)
{
    const fs::path folder = dir_ / "folder";
    fs::create_directory(folder);
    ASSERT_TRUE(SetHidden(folder));
    ::umask(GetParam().umask);
    ASSERT_TRUE(SetNormal(folder));
    EXPECT_EQ(ModeOf(folder), GetParam().expected);
    // umask returns the mask it replaces, so setting the same mask again returns it only if
    // SetNormal left the mask as it was.
    EXPECT_EQ(::umask(GetParam().umask), GetParam().umask) << "the umask must not change";
}

INSTANTIATE_TEST_SUITE_P(Umasks, NormalUnderUmask,
                         ::testing::Values(UmaskCase{022, 0755}, UmaskCase{027, 0750}, UmaskCase{002, 0775},
                                           UmaskCase{077, 0700}, UmaskCase{0, 0777}, UmaskCase{0277, 0700},
                                           UmaskCase{0777, 0700}));

TEST_F(ModeTest, AReadOnlyFolderBecomesWritableAgain)
{
    const fs::path folder = dir_ / "read only";
    WriteText(folder / "kept.txt", "kept");
    ::chmod(folder.c_str(), 0555);
    // The owner has no write permission when the folder is hidden; SetNormal under the fixture's
    // umask 022 must still give 0755.
    ASSERT_TRUE(SetHidden(folder));
    ASSERT_TRUE(SetNormal(folder));
    EXPECT_EQ(ModeOf(folder), 0755u);
    // Writing a new file shows the folder is writable again; the old file must survive.
    WriteText(folder / "new.txt", "new");
    EXPECT_EQ(ReadText(folder / "new.txt"), "new");
    EXPECT_EQ(ReadText(folder / "kept.txt"), "kept");
}

// The folder lock gives a read-only folder's owner write permission for a move and then the mode
// back exactly, special bits included.
TEST_F(ModeTest, SetModeGivesExactlyTheModeAskedFor)
{
    OsFileSystem os;
    const fs::path folder = dir_ / "folder";
    fs::create_directory(folder);
    // Includes setgid (02750), sticky (01777) and 0, which removes all access; each must read back
    // the same both through stat and through Mode.
    for (const std::uint32_t mode : {0555u, 0755u, 02750u, 01777u, 0700u, 0u}) {
        std::string why;
        ASSERT_TRUE(os.SetMode(folder, mode, &why)) << why;
        EXPECT_EQ(ModeOf(folder), mode);
        EXPECT_EQ(os.Mode(folder), mode);
    }
    std::string why;
    // A missing path fails with a reason, and its mode reads as nullopt.
    EXPECT_FALSE(os.SetMode(dir_ / "missing", 0755, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(os.Mode(dir_ / "missing"), std::nullopt);
}

#else

TEST_F(MoveNoReplaceTest, AFileHeldOpenElsewhereIsInUse)
{
    const fs::path file = folder_ / "a.txt";
    // Opened as most programs do: others may read it, not delete or rename it.
    const HANDLE held = ::CreateFileW(file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // FILE_SHARE_READ alone denies others the delete access a rename needs, so the move below is
    // expected to fail with InUse.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const MoveResult moved = MoveNoReplace(file, dir_ / "b.txt");
    ::CloseHandle(held);
    // The handle is closed right after the move, so the checks and the removal of the temporary
    // folder are not held up by it.
    EXPECT_EQ(moved.error, MoveError::InUse) << moved.detail;
    EXPECT_FALSE(moved.detail.empty());
    EXPECT_FALSE(fs::exists(dir_ / "b.txt"));
    ExpectFolderUntouched();
}

DWORD AttributesOf(const fs::path& p)
{
    // Gives INVALID_FILE_ATTRIBUTES when the path cannot be read.
    return ::GetFileAttributesW(p.wstring().c_str());
}

TEST(Attributes, HiddenThenNormal)
{
    TempDir dir;
    // No leading dot: Wine reports every dot-name as hidden.
    const fs::path folder = dir / "Locked";
    fs::create_directory(folder);
    // Read-only and archive are set first; hiding must leave only the hidden bit of these three,
    // and SetNormal must clear all three.
    ASSERT_TRUE(
        ::SetFileAttributesW(folder.wstring().c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(SetHidden(folder));
    EXPECT_EQ(AttributesOf(folder) &
                  (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE),
              DWORD{FILE_ATTRIBUTE_HIDDEN});
    ASSERT_TRUE(SetNormal(folder));
    EXPECT_EQ(AttributesOf(folder) &
                  (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE),
              DWORD{0});
}

TEST(Attributes, ModesAreNotKeptOnWindows)
{
    TempDir dir;
    const fs::path folder = dir / "Locked";
    fs::create_directory(folder);
    OsFileSystem os;
    // No POSIX mode is kept on Windows: Mode gives nullopt and SetMode fails with a reason.
    EXPECT_EQ(os.Mode(folder), std::nullopt);
    std::string why;
    EXPECT_FALSE(os.SetMode(folder, 0755, &why));
    EXPECT_FALSE(why.empty());
}

#endif

TEST(Attributes, AMissingPathFailsWithAReason)
{
    TempDir dir;
    // Loops over both functions by pointer, since they share a signature taking the path and an
    // optional place for the reason.
    for (auto* change : {&SetHidden, &SetNormal}) {
        std::string why;
        EXPECT_FALSE(change(dir / "missing", &why));
        EXPECT_FALSE(why.empty());
        // With nullptr for the reason the call must still fail, writing nowhere.
        EXPECT_FALSE(change(dir / "missing", nullptr)) << "no reason asked for";
    }
}

// ---- What the folder lock asks of a path -----------------------------------------------------

struct PathCase
{
    const char* name;
    // make builds the thing at `at`; folder is what a link points at.
    void (*make)(const fs::path& at, const fs::path& folder); // nullptr: nothing there
    // What TypeOf reports for the path itself, without following a link.
    PathType type;
    // What IsDirectory reports, which for a link to a folder is true.
    bool directory;
    bool resolves; // to itself, or for a link to the folder it names
};

std::ostream& operator<<(std::ostream& out, const PathCase& c)
{
    return out << c.name;
}

class PathQuestions : public ::testing::TestWithParam<PathCase>
{
};

// Taken together, the rows show TypeOf looking at the path itself (a link to a folder is Other)
// while IsDirectory and RealPath follow it.
TEST_P(PathQuestions, SeeThePathItselfAndWhatItLeadsTo)
{
    TempDir dir;
    const fs::path folder = dir / "folder";
    fs::create_directory(folder);
    const fs::path at = dir / "asked";
    if (GetParam().make != nullptr)
        GetParam().make(at, folder);
    const OsFileSystem os;

    EXPECT_EQ(os.TypeOf(at), GetParam().type);
    EXPECT_EQ(os.IsDirectory(at), GetParam().directory);
    const fs::path real = os.RealPath(at);
    // Nothing there and a dangling link have no real path: RealPath gives an empty path.
    if (!GetParam().resolves) {
        EXPECT_TRUE(real.empty()) << real;
        return;
    }
    // A link resolves to the folder it names, anything else to its own path.
    EXPECT_EQ(real, fs::is_symlink(at) ? folder : at);
    // Dots are resolved too.
    EXPECT_EQ(os.RealPath(dir / "folder" / ".." / "asked"), real);
}

std::vector<PathCase> PathCases()
{
    // Cases that need no links run everywhere; the link cases are added only off Windows.
    std::vector<PathCase> cases{
        {"Nothing", nullptr, PathType::NotFound, false, false},
        {"Folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, PathType::Directory,
         true, true},
        {"File", [](const fs::path& at, const fs::path&) { WriteText(at, "text"); }, PathType::Other, false,
         true},
    };
#ifndef _WIN32
    cases.push_back(
        {"LinkToAFolder",
         [](const fs::path& at, const fs::path& folder) { fs::create_directory_symlink(folder, at); },
         PathType::Other, true, true});
    // The link names folder/gone, which is never made, so it dangles: not a directory and no real
    // path.
    cases.push_back({"LinkToNothing",
                     [](const fs::path& at, const fs::path& folder) {
                         fs::create_directory_symlink(folder / "gone", at);
                     },
                     PathType::Other, false, false});
#endif
    return cases;
}

// ValuesIn takes the cases from the vector PathCases builds.
INSTANTIATE_TEST_SUITE_P(Paths, PathQuestions, ::testing::ValuesIn(PathCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- What tells one folder from another --------------------------------------------------------

TEST(Identity, StaysWithTheFolderThroughAMoveAndTellsItFromOthers)
{
    TempDir dir;
    const fs::path folder = dir / "folder";
    const fs::path other = dir / "other";
    fs::create_directory(folder);
    fs::create_directory(other);
    const OsFileSystem os;

    // Identity is an optional string: present and non-empty for an existing folder.
    const std::optional<std::string> before = os.Identity(folder);
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->empty());
    EXPECT_EQ(os.Identity(folder), before);
    EXPECT_NE(os.Identity(other), before);
    ASSERT_TRUE(MoveNoReplace(folder, dir / "moved").ok());
    // A move within the volume keeps the identity, so the folder is still known after its rename.
    EXPECT_EQ(os.Identity(dir / "moved"), before);
    // A new folder of the old name is another folder.
    fs::create_directory(folder);
    EXPECT_NE(os.Identity(folder), before);
    // A missing path has no identity.
    EXPECT_EQ(os.Identity(dir / "missing"), std::nullopt);
}

#ifndef _WIN32
TEST(Identity, OfALinkIsTheLinksOwn)
{
    TempDir dir;
    const fs::path folder = dir / "folder";
    fs::create_directory(folder);
    fs::create_directory_symlink(folder, dir / "link");
    fs::create_directory_symlink(dir / "gone", dir / "dangling");
    const OsFileSystem os;
    ASSERT_TRUE(os.Identity(dir / "link"));
    // The link's identity is its own, not its folder's, and a dangling link still has one, so
    // Identity does not follow links.
    EXPECT_NE(os.Identity(dir / "link"), os.Identity(folder));
    EXPECT_TRUE(os.Identity(dir / "dangling"));
}
#endif

#ifdef _WIN32

// ---- Names the plain Windows API changes before use ---------------------------------------------

// Given a plain path, Windows cuts a trailing dot or space off the last name ("foo." is taken for the
// "foo" beside it), takes "CON" or "aux" for a device, and stops at 260 characters. Every call here
// must act on the folder named, and on nothing beside it.
struct NameCase
{
    const char* name;
    // The folder's path relative to dir, the one every call must reach.
    std::wstring (*chosen)(const fs::path& dir);    // relative to dir
    std::wstring (*neighbour)(const fs::path& dir); // what the plain API would take instead; may be null
};

std::ostream& operator<<(std::ostream& out, const NameCase& c)
{
    return out << c.name;
}

// Made through the extended form, as Explorer, git or a network share would make them.
void MakeFolder(const fs::path& folder)
{
    // GetLastError in the message gives the Windows error code if creation fails.
    ASSERT_TRUE(::CreateDirectoryW(ExtendedPath(folder.native()).c_str(), nullptr))
        << "cannot make " << folder << ": " << ::GetLastError();
}

void MakeMarker(const fs::path& folder, const wchar_t* name)
{
    // CREATE_NEW fails on an existing file, so a marker is only ever made fresh.
    const HANDLE file = ::CreateFileW(ExtendedPath((folder / name).native()).c_str(), GENERIC_WRITE, 0,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot make a file in " << folder;
    ::CloseHandle(file);
}

DWORD ExtendedAttributes(const fs::path& p)
{
    return ::GetFileAttributesW(ExtendedPath(p.native()).c_str());
}

bool Holds(const fs::path& folder, const wchar_t* marker)
{
    // A marker counts as present when its attributes can be read.
    return ExtendedAttributes(folder / marker) != INVALID_FILE_ATTRIBUTES;
}

class NamesTheSystemWouldChange : public ::testing::TestWithParam<NameCase>
{
protected:
    void SetUp() override
    {
        // The chosen folder and its marker are made before the neighbour, e.g. "foo." with
        // chosen.txt, then "foo" with neighbour.txt beside it.
        chosen_ = dir_.path() / GetParam().chosen(dir_.path());
        MakeParents(chosen_); // the folders on the way of a long path
        MakeFolder(chosen_);
        MakeMarker(chosen_, L"chosen.txt");
        if (GetParam().neighbour != nullptr) {
            neighbour_ = dir_.path() / GetParam().neighbour(dir_.path());
            MakeFolder(neighbour_);
            MakeMarker(neighbour_, L"neighbour.txt");
        }
    }

    // Collects the ancestors of p from its parent up to dir_, stopping there, then makes them from
    // the top down, since each needs its parent; for "foo." the list is empty.
    void MakeParents(const fs::path& p)
    {
        std::vector<fs::path> missing;
        for (fs::path parent = p.parent_path(); parent != dir_.path(); parent = parent.parent_path())
            missing.push_back(parent);
        for (auto it = missing.rbegin(); it != missing.rend(); ++it)
            MakeFolder(*it);
    }

    // A call that lost the chosen name would land on the neighbour, so its marker must still be
    // there and it must not have become hidden.
    void ExpectNeighbourUntouched() const
    {
        if (neighbour_.empty())
            return;
        EXPECT_TRUE(Holds(neighbour_, L"neighbour.txt"));
        EXPECT_EQ(ExtendedAttributes(neighbour_) & FILE_ATTRIBUTE_HIDDEN, 0u);
    }

    TempDir dir_;
    fs::path chosen_;
    fs::path neighbour_;
};

TEST_P(NamesTheSystemWouldChange, AreFoundAsTheFolderTheyName)
{
    const OsFileSystem os;
    EXPECT_EQ(os.TypeOf(chosen_), PathType::Directory);
    EXPECT_TRUE(os.IsDirectory(chosen_));
    ASSERT_TRUE(os.Identity(chosen_));
    if (!neighbour_.empty()) {
        // Different identities show Identity reached the chosen folder and not the neighbour the
        // plain API would take.
        EXPECT_NE(os.Identity(chosen_), os.Identity(neighbour_));
    }
    // A name below the chosen folder is looked up as missing, not as some other object.
    EXPECT_EQ(os.TypeOf(chosen_ / "missing"), PathType::NotFound);
}

TEST_P(NamesTheSystemWouldChange, AreMovedHiddenAndUnhiddenThemselves)
{
    const OsFileSystem os;
    // The folder is moved away and back before it is hidden, so the chosen name is used as both
    // source and target of a move.
    const fs::path lock = dir_ / ".{21EC2020-3AEA-1069-A2DD-08002B30309D}";
    ASSERT_TRUE(MoveNoReplace(chosen_, lock).ok());
    EXPECT_TRUE(Holds(lock, L"chosen.txt"));
    // No trace may remain at the old name after the move.
    EXPECT_EQ(ExtendedAttributes(chosen_), INVALID_FILE_ATTRIBUTES);
    ExpectNeighbourUntouched();

    ASSERT_TRUE(MoveNoReplace(lock, chosen_).ok());
    std::string why;
    ASSERT_TRUE(SetHidden(chosen_, &why)) << why;
    EXPECT_NE(ExtendedAttributes(chosen_) & FILE_ATTRIBUTE_HIDDEN, 0u);
    ExpectNeighbourUntouched();
    ASSERT_TRUE(SetNormal(chosen_, &why)) << why;
    EXPECT_EQ(ExtendedAttributes(chosen_) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_TRUE(Holds(chosen_, L"chosen.txt"));
    ExpectNeighbourUntouched();
}

TEST_P(NamesTheSystemWouldChange, ResolveToThemselves)
{
    const OsFileSystem os;
    // RealPath must keep a trailing dot or space, a reserved name and a path past 260 characters
    // as they are, with or without a "..".
    EXPECT_EQ(os.RealPath(chosen_), chosen_);
    EXPECT_EQ(os.RealPath(chosen_ / ".." / chosen_.filename()), chosen_);
}

// Repeats a 54-character segment (a 53-character name and a backslash) until the path reaches 300
// characters: six segments, 324 characters, then "chosen", 330 in all before dir_ is put in front;
// MakeParents makes the six folders.
std::wstring LongPath(const fs::path&)
{
    std::wstring path;
    while (path.size() < 300)
        path += L"a folder whose name is long enough to need many steps\\";
    return path + L"chosen";
}

// CON, aux and the long path have no neighbour, so ExpectNeighbourUntouched returns at once for
// them.
INSTANTIATE_TEST_SUITE_P(
    Names, NamesTheSystemWouldChange,
    ::testing::Values(
        NameCase{"TrailingDotBesideTheName", [](const fs::path&) { return std::wstring(L"foo."); },
                 [](const fs::path&) { return std::wstring(L"foo"); }},
        NameCase{"TrailingSpaceBesideTheName", [](const fs::path&) { return std::wstring(L"sp "); },
                 [](const fs::path&) { return std::wstring(L"sp"); }},
        NameCase{"TrailingDotsAndSpaces", [](const fs::path&) { return std::wstring(L"end. . "); },
                 [](const fs::path&) { return std::wstring(L"end"); }},
        NameCase{"ReservedNameCon", [](const fs::path&) { return std::wstring(L"CON"); }, nullptr},
        NameCase{"ReservedNameAux", [](const fs::path&) { return std::wstring(L"aux"); }, nullptr},
        NameCase{"BeyondTwoHundredAndSixtyCharacters", LongPath, nullptr}),
    [](const auto& row) { return std::string(row.param.name); });

#endif

} // namespace
} // namespace bolthold::platform
