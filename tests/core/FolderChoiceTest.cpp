// The main window's folder choice: the drive list and its check, where the folder list starts, the
// rule that the highlighted folder is the chosen one (but for the start folder, highlighted and not
// chosen), the chosen-folder box, and the commands wired to the folder lock and the browser. The
// window is a scripted view; the drives are folders of the test's own.
#include "CoreWorld.h"

#include <bolthold/core/FolderChoice.h>
#include <bolthold/core/FolderNames.h>
#include <bolthold/core/Services.h>
#include <bolthold/core/Texts.h>

#include <gtest/gtest.h>

#include "NamedRows.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace texts = bolthold::core::texts;

using bolthold::core::DriveEntry;
using bolthold::core::DriveType;
using bolthold::core::FolderChoice;
using bolthold::core::FolderView;
using bolthold::core::Icon;
using bolthold::core::IsSameOrInside;
using bolthold::core::MoveError;
using bolthold::core::Services;
using bolthold::core::Shown;
using bolthold::core::testing::CoreWorld;
using bolthold::core::testing::CountingBusy;
using bolthold::core::testing::CountingPump;
using bolthold::core::testing::FakeEnvironment;
using bolthold::core::testing::FillFolder;
using bolthold::core::testing::Injected;
using bolthold::core::testing::RecordingBrowser;
using bolthold::core::testing::RecordingMessages;
using texts::Fill;

bool Same(const fs::path& a, const fs::path& b)
{
    return IsSameOrInside(a, b) && IsSameOrInside(b, a);
}

// A folder list that shows every folder below its drive but those it is told not to, and drives that
// can be read but those it is told are not ready.
class ScriptedView final : public FolderView
{
public:
    void ListDrives(const std::vector<DriveEntry>& drives) override
    {
        listed = drives;
        ++lists;
    }
    void SelectDrive(std::size_t index) override { selected = index; }
    bool ShowDrive(const fs::path& root) override
    {
        if (std::find(notReady.begin(), notReady.end(), root) != notReady.end())
            return false;
        shown = root;
        highlighted.reset();
        return true;
    }
    bool Highlight(const fs::path& folder) override
    {
        highlighted.reset();
        if (Same(folder, shown) || !IsSameOrInside(folder, shown) ||
            std::find(unlisted.begin(), unlisted.end(), folder) != unlisted.end())
            return false;
        highlighted = folder;
        return true;
    }
    bool HighlightStart(const fs::path& folder) override
    {
        ++startHighlights;
        return Highlight(folder);
    }
    void ShowChosenText(const std::string& text) override { box = text; }
    void FoldersMoved(const fs::path& chosen, bool chosenMoved) override
    {
        moved.emplace_back(chosen, chosenMoved);
    }

    std::vector<DriveEntry> listed;
    int lists = 0;
    std::optional<std::size_t> selected;
    fs::path shown;
    std::optional<fs::path> highlighted;
    int startHighlights = 0;
    std::string box;
    std::vector<std::pair<fs::path, bool>> moved;
    std::vector<fs::path> notReady;
    std::vector<fs::path> unlisted;
};

// Below the test's folder: drive/ is the fixed system drive with work/ (the working directory),
// home/ and data/; second/ another fixed disk; usb/, net/, cd/, ram/ and other/ drives of those
// types; missing/ an optical drive with no disc; blind/ a drive whose paths cannot be told.
class FolderChoiceTest : public ::testing::Test
{
protected:
    FolderChoiceTest()
    {
        environment.work = world.work;
        environment.home = world.home;
        world.drives.entries = {{world.drive, DriveType::Fixed},   {At("second"), DriveType::Fixed},
                                {At("usb"), DriveType::Removable}, {At("net"), DriveType::Remote},
                                {At("cd"), DriveType::CdRom},      {At("ram"), DriveType::RamDisk},
                                {At("other"), DriveType::Unknown}, {At("missing"), DriveType::CdRom},
                                {At("blind"), DriveType::Fixed}};
        world.drives.blind = {At("blind")};
        view.notReady = {At("missing")};
        for (const char* name : {"data/A", "data/b", "data/c", "data/Photos.old"})
            fs::create_directories(world.drive / name);
    }

    fs::path At(std::string_view relative) const { return world.root / relative; }
    std::size_t IndexOf(const fs::path& root) const
    {
        const auto& drives = choice.DriveList();
        for (std::size_t i = 0; i < drives.size(); ++i)
            if (Same(drives[i].root, root))
                return i;
        ADD_FAILURE() << "no drive " << root;
        return drives.size();
    }
    // The user picks a drive in the drive list.
    void ChooseDrive(const fs::path& root)
    {
        const std::size_t index = IndexOf(root);
        view.selected = index;
        choice.DriveChosen(index);
    }
    // The user moves the folder list's highlight.
    void Highlight(const fs::path& folder)
    {
        view.highlighted = folder;
        choice.FolderHighlighted(folder);
    }
    std::vector<RecordingMessages::Shown> Told() const { return messages.shown; }

    CoreWorld world;
    RecordingMessages messages;
    RecordingBrowser browser;
    CountingBusy busy;
    CountingPump pump;
    FakeEnvironment environment;
    Services services{world.store,  messages,    browser,
                      busy,         pump,        world.fileSystem,
                      world.drives, environment, "file:///usr/share/bolthold/instructions.html"};
    ScriptedView view;
    FolderChoice choice{services, view};
};

// ---- Where the folder list starts --------------------------------------------------------------

struct StartCase
{
    const char* name;
    const char* work;      // below the test's folder; empty: the working directory is gone, unnamed
    const char* drive;     // the drive list's drive
    const char* highlight; // empty: nothing highlighted
    const char* chosen;    // the folder list's path
};

class Starts : public FolderChoiceTest, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(Starts, AtTheWorkingDirectoryHighlightedButNotChosen)
{
    const StartCase& row = GetParam();
    environment.work = *row.work != '\0' ? At(row.work) : fs::path();
    view.unlisted = {At("drive/hidden")};
    choice.Start();
    ASSERT_TRUE(view.selected.has_value());
    EXPECT_EQ(choice.DriveList()[*view.selected].root, At(row.drive));
    EXPECT_EQ(choice.CurrentDrive(), At(row.drive));
    EXPECT_EQ(view.shown, At(row.drive));
    EXPECT_EQ(choice.ShownDrive(), At(row.drive));
    EXPECT_EQ(view.highlighted, *row.highlight != '\0' ? std::optional(At(row.highlight)) : std::nullopt);
    EXPECT_EQ(choice.Chosen(), At(row.chosen));
    // Nothing is chosen until the user acts on the list: the box stays empty.
    EXPECT_EQ(view.box, "");
    EXPECT_EQ(choice.ChosenText(), "");
    EXPECT_TRUE(Told().empty()) << "no drive is checked at the start";
}

INSTANTIATE_TEST_SUITE_P(
    FolderChoice, Starts,
    ::testing::Values(StartCase{"InTheSystemDrive", "drive/work", "drive", "drive/work", "drive/work"},
                      StartCase{"DeepInside", "drive/work/projects/2024", "drive", "drive/work/projects/2024",
                                "drive/work/projects/2024"},
                      StartCase{"OnAnotherFixedDisk", "second/music", "second", "second/music",
                                "second/music"},
                      // Checked by Lock, on the chosen folder's own drive.
                      StartCase{"OnARemovableDrive", "usb/photos", "usb", "usb/photos", "usb/photos"},
                      StartCase{"AtADrivesRoot", "second", "second", "", "second"},
                      StartCase{"OnNoDrive", "elsewhere/deeper", "drive", "", "drive"},
                      StartCase{"OnADriveWhosePathsCannotBeTold", "blind/deeper", "drive", "", "drive"},
                      StartCase{"NotShownByTheList", "drive/hidden", "drive", "", "drive"},
                      StartCase{"GoneAndUnnamed", "", "drive", "", "drive"}),
    RowName<StartCase>);

TEST_F(FolderChoiceTest, AStartDriveThatCannotBeReadLeavesNothingChosen)
{
    view.notReady.push_back(world.drive);
    choice.Start();
    EXPECT_EQ(view.selected, IndexOf(world.drive));
    EXPECT_TRUE(choice.Chosen().empty());
    EXPECT_TRUE(choice.ShownDrive().empty());
    choice.Lock(view.box);
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0].text, texts::ChooseFolder);
}

// ---- The drive list ----------------------------------------------------------------------------

TEST_F(FolderChoiceTest, ListsEveryDriveByItsName)
{
    choice.Start();
    ASSERT_EQ(view.lists, 1);
    const auto drives = world.drives.List();
    ASSERT_EQ(view.listed.size(), drives.size());
    for (std::size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(view.listed[i].root, bolthold::core::Clean(drives[i].root));
        EXPECT_EQ(view.listed[i].name, drives[i].DisplayName());
    }
}

// The drive check falls back to the system drive, so the list holds it even when the system does
// not name it, or names no drive at all.
TEST_F(FolderChoiceTest, AlwaysListsTheSystemDriveFirstWhenTheSystemLeavesItOut)
{
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "the drives cannot be listed" : "the system drive is not listed");
        world.drives.entries.erase(world.drives.entries.begin());
        world.drives.failList = failing;
        ScriptedView fresh;
        FolderChoice other(services, fresh);
        other.Start();
        ASSERT_FALSE(fresh.listed.empty());
        EXPECT_EQ(fresh.listed[0].root, world.drive);
        EXPECT_EQ(fresh.listed[0].name, Shown(world.drive));
        EXPECT_EQ(fresh.listed.size(), failing ? 1u : world.drives.entries.size() + 1);
        EXPECT_EQ(fresh.selected, 0u);
        EXPECT_EQ(fresh.highlighted, world.work);
        world.drives.entries.insert(world.drives.entries.begin(), {world.drive, DriveType::Fixed});
    }
}

// ---- The drive check ---------------------------------------------------------------------------

struct DriveCase
{
    const char* name;
    const char* drive;
    std::string_view says; // empty: accepted
    const char* chosen;    // after it, below the test's folder
    const char* box;
};

class DriveList : public FolderChoiceTest, public ::testing::WithParamInterface<DriveCase>
{
};

// Every drive that is not a fixed disk leads back to the system drive with one message.
TEST_P(DriveList, KeepsLocalFixedDisksOnly)
{
    const DriveCase& row = GetParam();
    choice.Start();
    Highlight(world.data / "A");
    ChooseDrive(At(row.drive));
    if (row.says.empty()) {
        EXPECT_TRUE(Told().empty());
        EXPECT_EQ(choice.CurrentDrive(), At(row.drive));
    } else {
        ASSERT_EQ(Told().size(), 1u);
        EXPECT_EQ(Told()[0].text, row.says);
        EXPECT_EQ(Told()[0].icon, Icon::Exclamation);
        EXPECT_EQ(view.selected, IndexOf(world.drive)) << "the drive list shows the system drive again";
        EXPECT_EQ(choice.CurrentDrive(), world.drive);
    }
    EXPECT_EQ(view.shown, choice.CurrentDrive());
    EXPECT_EQ(choice.Chosen(), At(row.chosen));
    EXPECT_EQ(view.box, row.box);
    // The folder list works on the drive it shows.
    const fs::path next = row.says.empty() ? At(row.drive) / "Music" : world.data / "b";
    Highlight(next);
    EXPECT_EQ(choice.Chosen(), next);
    EXPECT_EQ(view.box, next.filename().string());
}

INSTANTIATE_TEST_SUITE_P(
    FolderChoice, DriveList,
    ::testing::Values(DriveCase{"Removable", "usb", texts::NotFixedDrive, "drive", ""},
                      DriveCase{"Network", "net", texts::NotFixedDrive, "drive", ""},
                      DriveCase{"Optical", "cd", texts::NotFixedDrive, "drive", ""},
                      DriveCase{"RamDisk", "ram", texts::NotFixedDrive, "drive", ""},
                      DriveCase{"UnknownType", "other", texts::NotFixedDrive, "drive", ""},
                      // The list never went there: the folder chosen on the system drive stays chosen.
                      DriveCase{"NotReady", "missing", texts::NotRecognisedDrive, "drive/data/A", "A"},
                      DriveCase{"DrivePartUnknown", "blind", texts::NotRecognisedDrive, "drive", ""},
                      DriveCase{"AnotherFixedDisk", "second", "", "second", ""}),
    RowName<DriveCase>);

TEST_F(FolderChoiceTest, ANotReadyDriveLeavesTheChosenFolderHighlighted)
{
    choice.Start();
    Highlight(world.data / "A");
    ChooseDrive(At("missing"));
    EXPECT_EQ(view.highlighted, world.data / "A");
}

TEST_F(FolderChoiceTest, TheStartFolderStaysUnchosenAfterARefusedDrive)
{
    choice.Start();
    ChooseDrive(At("missing"));
    EXPECT_EQ(view.highlighted, world.work);
    EXPECT_EQ(view.box, "");
    choice.Lock(view.box);
    ASSERT_EQ(Told().size(), 2u);
    EXPECT_EQ(Told()[1].text, texts::ChooseFolder);
}

// A system drive that fails the check too is told once more, and the list stays on it.
TEST_F(FolderChoiceTest, ASystemDriveThatFailsTooIsToldOnceMoreAndStays)
{
    world.drives.entries[0].type = DriveType::Remote;
    choice.Start();
    ChooseDrive(At("usb"));
    ASSERT_EQ(Told().size(), 2u);
    EXPECT_EQ(Told()[0].text, texts::NotFixedDrive);
    EXPECT_EQ(Told()[1].text, texts::NotFixedDrive);
    EXPECT_EQ(choice.CurrentDrive(), world.drive);
    EXPECT_EQ(choice.Chosen(), world.drive);

    messages.shown.clear();
    ChooseDrive(world.drive);
    EXPECT_EQ(Told().size(), 1u) << "choosing the drive it falls back to does not go round again";
}

// ---- The chosen folder and its box -------------------------------------------------------------

struct NameCase
{
    const char* name;
    const char* folder; // below the system drive; empty: its root
    const char* box;
};

class ChosenNames : public FolderChoiceTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(ChosenNames, AreTheBaseNameAndEmptyAtTheDrivesRoot)
{
    const NameCase& row = GetParam();
    choice.Start();
    Highlight(world.data / "c");
    ASSERT_EQ(view.box, "c");
    const fs::path folder = *row.folder != '\0' ? world.drive / row.folder : world.drive;
    Highlight(folder);
    EXPECT_EQ(view.box, row.box);
    EXPECT_EQ(choice.ChosenText(), row.box);
    EXPECT_EQ(choice.Chosen(), folder) << "the choice stays on the folder, not on the drive";
    EXPECT_EQ(choice.CurrentDrive(), world.drive);
    EXPECT_TRUE(Told().empty());
}

INSTANTIATE_TEST_SUITE_P(FolderChoice, ChosenNames,
                         ::testing::Values(NameCase{"Extension", "data/Photos.old", "Photos"},
                                           NameCase{"TwoExtensions", "data/archive.tar.gz", "archive.tar"},
                                           NameCase{"Plain", "data/A", "A"},
                                           NameCase{"OnlyALeadingDot", "data/.hidden", ""},
                                           NameCase{"DriveRoot", "", ""},
                                           NameCase{"WorkingDirectory", "work", "work"}),
                         RowName<NameCase>);

TEST_F(FolderChoiceTest, TheHighlightIsTheChoice)
{
    choice.Start();
    for (const char* name : {"data", "home", "work", "data/A"}) {
        Highlight(world.drive / name);
        EXPECT_EQ(choice.Chosen(), world.drive / name);
        EXPECT_EQ(view.box, fs::path(name).filename().string());
    }
    EXPECT_TRUE(Told().empty());
}

// The start folder is highlighted and not chosen; the user's act on it chooses it: a click or Enter,
// or the highlight coming back to it.
TEST_F(FolderChoiceTest, TheStartFolderIsChosenOnceTheUserActsOnIt)
{
    for (const bool activated : {true, false}) {
        SCOPED_TRACE(activated ? "click or Enter" : "highlighted");
        ScriptedView fresh;
        FolderChoice other(services, fresh);
        other.Start();
        ASSERT_EQ(fresh.highlighted, world.work);
        ASSERT_EQ(fresh.box, "");
        if (activated)
            other.FolderActivated(world.work);
        else
            other.FolderHighlighted(world.work);
        EXPECT_EQ(fresh.box, "work");
        EXPECT_EQ(other.Chosen(), world.work);
    }
}

// The box is the user's to type into: only a new choice, or a click or Enter, writes it again.
TEST_F(FolderChoiceTest, TheSameHighlightAgainKeepsWhatWasTyped)
{
    choice.Start();
    Highlight(world.data / "A");
    view.box = "typed";
    Highlight(world.data / "A");
    EXPECT_EQ(view.box, "typed");
    choice.FolderActivated(world.data / "A");
    EXPECT_EQ(view.box, "A");
}

TEST_F(FolderChoiceTest, AHighlightOffTheDriveChoosesItsRoot)
{
    choice.Start();
    Highlight(world.data / "A");
    Highlight(At("second/Music"));
    EXPECT_EQ(choice.Chosen(), world.drive);
    EXPECT_EQ(view.box, "");
    EXPECT_EQ(view.highlighted, std::nullopt);
}

// ---- The commands ------------------------------------------------------------------------------

TEST_F(FolderChoiceTest, LockShowUnlockShowWorkOnTheChosenFolder)
{
    const fs::path folder = world.data / "Photos.old";
    FillFolder(folder);
    choice.Start();
    Highlight(folder);
    choice.Lock(view.box);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(view.moved, (std::vector<std::pair<fs::path, bool>>{{folder, true}}));
    choice.ShowLocked();
    choice.Unlock();
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(view.moved, (std::vector<std::pair<fs::path, bool>>{{folder, true}, {folder, false}}));
    choice.ShowLocked();

    const std::string shown = Shown(folder);
    std::vector<std::pair<std::string, Icon>> told;
    for (const auto& box : Told())
        told.emplace_back(box.text, box.icon);
    EXPECT_EQ(told, (std::vector<std::pair<std::string, Icon>>{
                        {Fill(texts::Locked, {shown}), Icon::Information},
                        {shown, Icon::None},
                        {Fill(texts::Unlocked, {shown}), Icon::Information},
                        {std::string(texts::NoneLocked), Icon::Information}}));
}

struct UnchosenCase
{
    const char* name;
    const char* typed; // into the box, with nothing chosen
    bool holdsWork;    // refused as the folder that holds the working directory
};

class LockAtTheStart : public FolderChoiceTest, public ::testing::WithParamInterface<UnchosenCase>
{
};

// Lock takes the folder list's path; the box only tells whether a folder was chosen, and a name typed
// into it chooses nothing.
TEST_P(LockAtTheStart, MovesNothing)
{
    choice.Start();
    view.box = GetParam().typed;
    choice.Lock(view.box);
    const std::string work = Shown(world.work);
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0].text, GetParam().holdsWork ? Fill(texts::FolderHoldsWorkDir, {work, work})
                                                   : std::string(texts::ChooseFolder));
    EXPECT_EQ(Told()[0].icon, Icon::Exclamation);
    EXPECT_EQ(world.store.writeCount, 0);
    EXPECT_EQ(world.fileSystem.moveCalls, 0);
    EXPECT_TRUE(view.moved.empty());
}

INSTANTIATE_TEST_SUITE_P(FolderChoice, LockAtTheStart,
                         ::testing::Values(UnchosenCase{"NothingChosenSinceTheStart", "", false},
                                           UnchosenCase{"ATypedNameOnly", "Photos", true}),
                         RowName<UnchosenCase>);

TEST_F(FolderChoiceTest, AFailedLockLeavesTheListAsItWas)
{
    const fs::path folder = world.data / "Photos.old";
    choice.Start();
    Highlight(folder);
    world.fileSystem.moves.push_back(MoveError::InUse);
    choice.Lock(view.box);
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0].text,
              Fill(texts::LockMoveFailed, {Shown(folder), Fill(texts::MoveInUse, {Injected})}));
    EXPECT_EQ(Told()[0].icon, Icon::Critical);
    EXPECT_TRUE(view.moved.empty());
    EXPECT_EQ(choice.Chosen(), folder);
    EXPECT_EQ(view.box, "Photos");
}

TEST_F(FolderChoiceTest, TheBannerOpensTheInstructionsOrSaysWhereTheyAre)
{
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "the browser opens" : "no browser");
        browser.result = opens;
        browser.opened.clear();
        messages.shown.clear();
        choice.OpenInstructions();
        EXPECT_EQ(browser.opened, std::vector<std::string>{services.productPage});
        if (opens) {
            EXPECT_TRUE(Told().empty());
            continue;
        }
        ASSERT_EQ(Told().size(), 1u);
        EXPECT_EQ(Told()[0].text, Fill(texts::BrowserFailed, {services.productPage}));
        EXPECT_EQ(Told()[0].icon, Icon::Exclamation);
    }
}

} // namespace
