// The main window on its own: its controls, the drive list and the drive check, the folder tree,
// Lock, Unlock and Show Locked Folder, the banner and the password reset command.
#include "WindowTestKit.h"

#include <bolthold/core/FolderNames.h>
#include <bolthold/core/SettingsKeys.h>
#include <bolthold/core/Texts.h>
#include <bolthold/platform/win32/Text.h>

#include "CaseName.h"
#include "Ids.h"

#include <gtest/gtest.h>

#include <windowsx.h>

#include <memory>

namespace fs = std::filesystem;

namespace bolthold::ui::win32 {
namespace {

namespace texts = core::texts;
using core::DriveType;
using core::Icon;
using platform::win32::Wide;
using testing::ItemNamed;
using testing::ItemTexts;
using testing::World;
using Names = std::vector<std::wstring>;

// The main window of its own, with its events counted, over a drive holding a few folders.
struct Main
{
    explicit Main(World& inside) : world(inside)
    {
        for (const char* name : {"apple/core", "Banana", "cherry", "Photos.old"})
            world.Folder(fs::path("C") / name);
        platform::testing::WriteText(world.drive / "Photos.old" / "holiday.txt", "sea and sand");
        const fs::path secret = world.Folder("C/secret");
        ::SetFileAttributesW(secret.c_str(), FILE_ATTRIBUTE_HIDDEN);
    }
    void Open()
    {
        window = std::make_unique<Form1>(world.services,
                                         Form1::Events{[this] { ++resets; }, [this] { ++unloads; }});
        window->Show();
    }
    HWND Handle() const { return window->Handle(); }
    HWND Control(int id) const { return ::GetDlgItem(window->Handle(), id); }
    HWND Tree() const { return Control(main::Dir1); }
    std::wstring Chosen() const { return testing::TextOf(Control(main::Text1)); }
    void Press(int button) { ::SendMessageW(Control(button), BM_CLICK, 0, 0); }

    // The item of a folder below the drive's root, its branches opened.
    HTREEITEM Item(std::initializer_list<const wchar_t*> names) const
    {
        HTREEITEM item = TVI_ROOT;
        for (const wchar_t* name : names) {
            if (item != TVI_ROOT)
                TreeView_Expand(Tree(), item, TVE_EXPAND);
            item = ItemNamed(Tree(), item, name);
            if (item == nullptr)
                return nullptr;
        }
        return item;
    }
    void ClickItem(HTREEITEM item)
    {
        RECT text{};
        ASSERT_TRUE(TreeView_GetItemRect(Tree(), item, &text, TRUE));
        testing::Click(Tree(), {(text.left + text.right) / 2, (text.top + text.bottom) / 2});
    }
    // Chooses a drive in the drive list as the list itself reports a choice.
    void ChooseDrive(const fs::path& root)
    {
        const HWND list = Control(main::Drive1);
        for (const auto& drive : world.drives.List()) {
            if (core::Clean(drive.root) != core::Clean(root))
                continue;
            const int index = ComboBox_FindStringExact(list, -1, Wide(drive.DisplayName()).c_str());
            ASSERT_GE(index, 0);
            ComboBox_SetCurSel(list, index);
            ::SendMessageW(Handle(), WM_COMMAND, MAKEWPARAM(main::Drive1, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(list));
            return;
        }
        FAIL() << "no such drive " << root;
    }
    std::wstring ShownDrive() const { return testing::TextOf(Control(main::Drive1)); }
    std::wstring DriveName(const fs::path& root) const
    {
        for (const auto& drive : world.drives.List())
            if (core::Clean(drive.root) == core::Clean(root))
                return Wide(drive.DisplayName());
        return {};
    }

    World& world;
    std::unique_ptr<Form1> window;
    int resets = 0;
    int unloads = 0;
};

struct ControlCase
{
    const char* name;
    int id;
    RECT place;     // pixels at 96 DPI: the design's twips / 15
    int fontHeight; // 0: no font
    std::string_view text;
    std::string_view tip;
};

std::ostream& operator<<(std::ostream& out, const ControlCase& c)
{
    return out << c.name;
}

class MainControls : public ::testing::TestWithParam<ControlCase>
{
};

TEST_P(MainControls, StandWhereDesignedInArialWithTheirTextsAndTips)
{
    const ControlCase& c = GetParam();
    World world;
    Main window(world);
    window.Open();
    const HWND control = window.Control(c.id);
    ASSERT_NE(control, nullptr);
    const RECT place = testing::PlaceOf(control);
    EXPECT_EQ(place.left, c.place.left);
    EXPECT_EQ(place.top, c.place.top);
    EXPECT_EQ(place.right - place.left, c.place.right);
    EXPECT_EQ(place.bottom - place.top, c.place.bottom);
    const LOGFONTW font = testing::FontOf(control);
    EXPECT_EQ(std::wstring(font.lfFaceName), c.fontHeight != 0 ? L"Arial" : L"") << "a picture has no font";
    EXPECT_EQ(font.lfHeight, c.fontHeight);
    if (c.id != main::Drive1) {
        EXPECT_EQ(testing::TextOf(control), Wide(c.text));
    }
    EXPECT_EQ(testing::TipOf(window.Handle(), control), Wide(c.tip));
}

INSTANTIATE_TEST_SUITE_P(
    Main, MainControls,
    ::testing::Values(
        ControlCase{"Drive1", main::Drive1, {8, 0, 201, 24}, -11, "", ""},
        ControlCase{"Dir1", main::Dir1, {8, 32, 201, 198}, -11, "", texts::FolderListTip},
        ControlCase{"Label1", main::Label1, {8, 240, 201, 17}, -11, texts::ChosenFolderLabel, ""},
        ControlCase{"Text1", main::Text1, {8, 256, 201, 27}, -11, "", texts::ChosenFolderTip},
        ControlCase{"Protect", main::Protect, {216, 0, 345, 161}, -18, texts::LockButton, texts::LockTip},
        ControlCase{
            "Unprotect", main::Unprotect, {216, 168, 345, 73}, -18, texts::UnlockButton, texts::UnlockTip},
        ControlCase{"Command5", main::Command5, {216, 248, 177, 33}, -11, texts::ShowButton, ""},
        ControlCase{"Image2", main::Image2, {8, 288, 553, 30}, 0, "", ""}),
    platform::win32::testing::CaseName());

TEST(MainWindow, HasTheCaptionMenuColourAndBannerOfTheDesign)
{
    World world;
    Main window(world);
    window.Open();
    EXPECT_EQ(testing::TextOf(window.Handle()), Wide(texts::MainCaption(world.services.productPage)));
    RECT client{};
    ::GetClientRect(window.Handle(), &client);
    EXPECT_EQ(client.right, 564);
    EXPECT_EQ(client.bottom, 327);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(::GetClassLongPtrW(window.Handle(), GCLP_HBRBACKGROUND)),
              ::GetSysColorBrush(COLOR_MENU));

    const HMENU menu = ::GetMenu(window.Handle());
    ASSERT_EQ(::GetMenuItemCount(menu), 1);
    wchar_t text[128] = {};
    ::GetMenuStringW(menu, 0, text, 128, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), Wide(texts::FileMenu));
    const HMENU file = ::GetSubMenu(menu, 0);
    ASSERT_EQ(::GetMenuItemCount(file), 1);
    EXPECT_EQ(::GetMenuItemID(file, 0), static_cast<UINT>(main::CreaSecPass));
    ::GetMenuStringW(file, 0, text, 128, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), Wide(texts::ResetCommand));

    const auto banner = reinterpret_cast<HBITMAP>(
        ::SendMessageW(window.Control(main::Image2), STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP picture{};
    ASSERT_TRUE(::GetObjectW(banner, sizeof picture, &picture));
    EXPECT_EQ(picture.bmWidth, 553);
    EXPECT_EQ(picture.bmHeight, 30);
}

// The label overlaps the chosen-folder box by a pixel, as designed: the box's border stays whole.
TEST(MainWindow, TheLabelLiesUnderTheBoxItTouches)
{
    World world;
    Main window(world);
    window.Open();
    RECT overlap{};
    const RECT label = testing::PlaceOf(window.Control(main::Label1));
    const RECT box = testing::PlaceOf(window.Control(main::Text1));
    ASSERT_TRUE(::IntersectRect(&overlap, &label, &box)) << "the design overlaps them";
    EXPECT_TRUE(testing::Above(window.Control(main::Text1), window.Control(main::Label1)));
    EXPECT_NE(::GetWindowLongPtrW(window.Control(main::Label1), GWL_STYLE) & WS_CLIPSIBLINGS, 0);
}

// Moved to a monitor of 150 %: every control and font grows by half, the window to the size offered.
TEST(MainWindow, FollowsTheDpiOfTheMonitorItIsMovedTo)
{
    World world;
    Main window(world);
    window.Open();
    RECT offered{100, 50, 100 + 880, 50 + 560};
    ::SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&offered));
    RECT frame{};
    ::GetWindowRect(window.Handle(), &frame);
    EXPECT_EQ(frame.left, offered.left);
    EXPECT_EQ(frame.bottom, offered.bottom);
    const RECT lock = testing::PlaceOf(window.Control(main::Protect));
    EXPECT_EQ(lock.left, 324);
    EXPECT_EQ(lock.right - lock.left, 518);
    EXPECT_EQ(lock.bottom - lock.top, 242);
    EXPECT_EQ(testing::FontOf(window.Control(main::Protect)).lfHeight, -27);
    const RECT tree = testing::PlaceOf(window.Tree());
    EXPECT_EQ(tree.top, 48);
    EXPECT_EQ(tree.bottom - tree.top, 297);
    EXPECT_EQ(testing::FontOf(window.Tree()).lfHeight, -17);
    EXPECT_EQ(testing::PlaceOf(window.Control(main::Drive1)).bottom, 36)
        << "the drive list stays as high as designed";
    const RECT banner = testing::PlaceOf(window.Control(main::Image2));
    EXPECT_EQ(banner.right - banner.left, 830);
    EXPECT_EQ(banner.bottom - banner.top, 45);
}

TEST(MainWindow, TabGoesThroughTheControlsInDesignOrder)
{
    World world;
    Main window(world);
    window.Open();
    std::vector<int> order;
    HWND control = window.Control(main::Drive1);
    for (int i = 0; i < 8; ++i) {
        order.push_back(::GetDlgCtrlID(control));
        control = ::GetNextDlgTabItem(window.Handle(), control, FALSE);
    }
    EXPECT_EQ(order, (std::vector<int>{main::Drive1, main::Dir1, main::Text1, main::Protect, main::Unprotect,
                                       main::Command5, main::Drive1, main::Dir1}));
    testing::PressKey(window.Tree(), VK_TAB, nullptr, {window.Handle()});
    EXPECT_EQ(::GetFocus(), window.Control(main::Text1));
}

TEST(MainWindow, StartsAtTheWorkingDirectoryWithNothingChosen)
{
    World world;
    Main window(world);
    window.Open();
    const HWND tree = window.Tree();
    const HTREEITEM work = TreeView_GetSelection(tree);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(testing::ItemText(tree, work), L"work");
    EXPECT_EQ(window.window->FolderListPath(), core::Clean(world.work));
    EXPECT_EQ(window.Chosen(), L"");
    EXPECT_EQ(window.ShownDrive(), window.DriveName(world.drive));
    EXPECT_EQ(::GetFocus(), tree);
    EXPECT_TRUE(world.messages.shown.empty());
    RECT visible{};
    EXPECT_TRUE(TreeView_GetItemRect(tree, work, &visible, TRUE)) << "in view";
}

TEST(MainWindow, StartsDeepInsideTheDriveWithEveryBranchAboveOpen)
{
    World world;
    const fs::path deep = world.Folder("C/work/projects/2024/q1");
    const testing::WorkingDirectory inside(deep);
    Main window(world);
    window.Open();
    const HWND tree = window.Tree();
    EXPECT_EQ(window.window->FolderListPath(), core::Clean(deep));
    const HTREEITEM selected = TreeView_GetSelection(tree);
    EXPECT_EQ(testing::ItemText(tree, selected), L"q1");
    for (HTREEITEM above = TreeView_GetParent(tree, selected); above != nullptr;
         above = TreeView_GetParent(tree, above))
        EXPECT_NE(TreeView_GetItemState(tree, above, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
    RECT visible{};
    EXPECT_TRUE(TreeView_GetItemRect(tree, selected, &visible, TRUE));
}

TEST(MainWindow, ShowsVisibleFoldersInCaseBlindOrderAndReadsABranchWhenOpened)
{
    World world;
    Main window(world);
    window.Open();
    const HWND tree = window.Tree();
    EXPECT_EQ(ItemTexts(tree, TVI_ROOT), (Names{L"apple", L"Banana", L"cherry", L"Photos.old", L"work"}));
    const HTREEITEM apple = ItemNamed(tree, TVI_ROOT, L"apple");
    EXPECT_EQ(TreeView_GetChild(tree, apple), nullptr) << "read only when opened";
    world.Folder("C/apple/seeds");
    TreeView_Expand(tree, apple, TVE_EXPAND);
    EXPECT_EQ(ItemTexts(tree, apple), (Names{L"core", L"seeds"}));

    TVITEMW children{};
    children.mask = TVIF_CHILDREN;
    for (const auto& [name, has] : {std::pair{L"apple", 1}, std::pair{L"Banana", 0}}) {
        children.hItem = ItemNamed(tree, TVI_ROOT, name);
        children.cChildren = -1;
        TreeView_GetItem(tree, &children);
        EXPECT_EQ(children.cChildren, has) << name << ": an open button only where there are folders";
    }
}

TEST(MainWindow, AClickOnAFolderChoosesIt)
{
    World world;
    Main window(world);
    window.Open();
    window.ClickItem(window.Item({L"Photos.old"}));
    EXPECT_EQ(window.window->FolderListPath(), core::Clean(world.drive / "Photos.old"));
    EXPECT_EQ(window.Chosen(), L"Photos");
    window.ClickItem(window.Item({L"apple", L"core"}));
    EXPECT_EQ(window.window->FolderListPath(), core::Clean(world.drive / "apple" / "core"));
    EXPECT_EQ(window.Chosen(), L"core");
}

TEST(MainWindow, ArrowKeysOnlyHighlightAndEnterChooses)
{
    World world;
    Main window(world);
    window.Open();
    const HWND tree = window.Tree();
    testing::PressKey(tree, VK_UP, nullptr, {window.Handle()});
    EXPECT_EQ(testing::ItemText(tree, TreeView_GetSelection(tree)), L"Photos.old");
    EXPECT_EQ(window.window->FolderListPath(), core::Clean(world.work));
    EXPECT_EQ(window.Chosen(), L"");
    testing::PressKey(tree, VK_RETURN, nullptr, {window.Handle()});
    EXPECT_EQ(window.window->FolderListPath(), core::Clean(world.drive / "Photos.old"));
    EXPECT_EQ(window.Chosen(), L"Photos");
    // A click on the highlighted folder chooses it too.
    testing::PressKey(tree, VK_UP, nullptr, {window.Handle()});
    EXPECT_EQ(window.Chosen(), L"Photos");
    window.ClickItem(TreeView_GetSelection(tree));
    EXPECT_EQ(window.Chosen(), L"cherry");
}

struct DriveCase
{
    const char* name;
    const char* folder;
    DriveType type;
    bool exists;
    bool blind;
    std::string_view notice; // empty: accepted
};

std::ostream& operator<<(std::ostream& out, const DriveCase& c)
{
    return out << c.name;
}

class DriveCheck : public ::testing::TestWithParam<DriveCase>
{
};

// Every drive that is not a fixed disk leads back to the system drive with one message.
TEST_P(DriveCheck, RefusesAllButFixedDisks)
{
    const DriveCase& c = GetParam();
    World world;
    const fs::path root = world.dir / c.folder;
    if (c.exists)
        world.Folder(fs::path(c.folder) / "Music");
    world.drives.entries.push_back({root, c.type});
    if (c.blind)
        world.drives.blind.push_back(root);
    Main window(world);
    window.Open();
    window.ClickItem(window.Item({L"apple"}));
    window.ChooseDrive(root);
    const HWND tree = window.Tree();
    if (c.notice.empty()) {
        EXPECT_TRUE(world.messages.shown.empty());
        EXPECT_EQ(window.ShownDrive(), window.DriveName(root));
        EXPECT_EQ(window.window->CurrentDrive(), core::Clean(root));
        EXPECT_EQ(window.window->FolderListPath(), core::Clean(root));
        EXPECT_EQ(window.Chosen(), L"");
        EXPECT_EQ(ItemTexts(tree, TVI_ROOT), Names{L"Music"});
        window.ClickItem(window.Item({L"Music"}));
        EXPECT_EQ(window.Chosen(), L"Music");
        return;
    }
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, c.notice);
    EXPECT_EQ(world.messages.shown[0].icon, Icon::Exclamation);
    EXPECT_EQ(window.ShownDrive(), window.DriveName(world.drive));
    EXPECT_EQ(window.window->CurrentDrive(), core::Clean(world.drive));
    EXPECT_TRUE(core::IsSameOrInside(window.window->FolderListPath(), world.drive));
    EXPECT_EQ(ItemTexts(tree, TVI_ROOT), (Names{L"apple", L"Banana", L"cherry", L"Photos.old", L"work"}));
}

INSTANTIATE_TEST_SUITE_P(
    Main, DriveCheck,
    ::testing::Values(
        DriveCase{"removable", "usb", DriveType::Removable, true, false, texts::NotFixedDrive},
        DriveCase{"network", "net", DriveType::Remote, true, false, texts::NotFixedDrive},
        DriveCase{"optical", "cd", DriveType::CdRom, true, false, texts::NotFixedDrive},
        DriveCase{"ram_disk", "ram", DriveType::RamDisk, true, false, texts::NotFixedDrive},
        DriveCase{"unknown_type", "other", DriveType::Unknown, true, false, texts::NotFixedDrive},
        DriveCase{"not_ready", "missing", DriveType::NoRootDir, false, false, texts::NotRecognisedDrive},
        DriveCase{"drive_part_unknown", "blind", DriveType::Fixed, true, true, texts::NotRecognisedDrive},
        DriveCase{"another_fixed_disk", "second", DriveType::Fixed, true, false, ""}),
    platform::win32::testing::CaseName());

TEST(MainWindow, ASystemDriveThatFailsTooIsToldOnceMoreAndStays)
{
    World world;
    world.drives.entries[0].type = DriveType::Remote;
    world.Folder("usb");
    world.drives.entries.push_back({world.dir / "usb", DriveType::Removable});
    Main window(world);
    window.Open();
    window.ChooseDrive(world.dir / "usb");
    ASSERT_EQ(world.messages.shown.size(), 2u);
    EXPECT_EQ(world.messages.shown[0].text, texts::NotFixedDrive);
    EXPECT_EQ(world.messages.shown[1].text, texts::NotFixedDrive);
    EXPECT_EQ(window.window->CurrentDrive(), core::Clean(world.drive));
    EXPECT_EQ(window.window->FolderListPath(), core::Clean(world.drive));
}

TEST(MainWindow, ListsEveryDriveByItsNameAndTheKeyboardChangesDrive)
{
    World world;
    world.Folder("second/Music");
    world.drives.entries.push_back({world.dir / "second", DriveType::Fixed});
    world.Folder("usb");
    world.drives.entries.push_back({world.dir / "usb", DriveType::Removable});
    Main window(world);
    window.Open();
    const HWND list = window.Control(main::Drive1);
    Names shown;
    for (int i = 0; i < ComboBox_GetCount(list); ++i) {
        wchar_t text[MAX_PATH * 2] = {};
        ComboBox_GetLBText(list, i, text);
        shown.emplace_back(text);
    }
    Names expected;
    for (const auto& drive : world.drives.List())
        expected.push_back(Wide(drive.DisplayName()));
    EXPECT_EQ(shown, expected);

    testing::PressKey(list, VK_DOWN, nullptr, {window.Handle()});
    EXPECT_EQ(window.window->CurrentDrive(), core::Clean(world.dir / "second"));
    EXPECT_EQ(ItemTexts(window.Tree(), TVI_ROOT), Names{L"Music"});
    testing::PressKey(list, VK_DOWN, nullptr, {window.Handle()});
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, texts::NotFixedDrive);
    EXPECT_EQ(window.window->CurrentDrive(), core::Clean(world.drive));
}

TEST(MainWindow, LockUnlockAndShowCallTheCoreAndReadTheTreeAfresh)
{
    World world;
    Main window(world);
    window.Open();
    const fs::path photos = world.drive / "Photos.old";
    const fs::path locked = world.work / core::FromUtf8(core::LockName);
    window.ClickItem(window.Item({L"Photos.old"}));

    window.Press(main::Protect);
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, texts::Fill(texts::Locked, {core::Shown(photos)}));
    EXPECT_EQ(world.messages.shown[0].icon, Icon::Information);
    EXPECT_FALSE(fs::exists(photos));
    const DWORD attributes = ::GetFileAttributesW(locked.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_FALSE(world.store.Value(core::keys::LockedFolder).empty());
    EXPECT_EQ(ItemTexts(window.Tree(), TVI_ROOT), (Names{L"apple", L"Banana", L"cherry", L"work"}));

    window.Press(main::Command5);
    ASSERT_EQ(world.messages.shown.size(), 2u);
    EXPECT_EQ(world.messages.shown[1].text, core::Shown(photos));
    EXPECT_EQ(world.messages.shown[1].icon, Icon::None);

    window.Press(main::Unprotect);
    ASSERT_EQ(world.messages.shown.size(), 3u);
    EXPECT_EQ(world.messages.shown[2].text, texts::Fill(texts::Unlocked, {core::Shown(photos)}));
    EXPECT_EQ(platform::testing::ReadText(photos / "holiday.txt"), "sea and sand");
    EXPECT_FALSE(fs::exists(locked));
    EXPECT_EQ(ItemTexts(window.Tree(), TVI_ROOT),
              (Names{L"apple", L"Banana", L"cherry", L"Photos.old", L"work"}));

    window.Press(main::Command5);
    ASSERT_EQ(world.messages.shown.size(), 4u);
    EXPECT_EQ(world.messages.shown[3].text, texts::NoneLocked);
}

// "foo." beside "foo": the tree shows both, and the one clicked is the one locked and put back; a plain
// path would have taken "foo" for it.
TEST(MainWindow, ATrailingDotChoosesAndLocksThatFolderNotTheOneBesideIt)
{
    World world;
    Main window(world);
    const std::wstring extended = L"\\\\?\\" + world.drive.wstring() + L"\\";
    for (const wchar_t* name : {L"foo", L"foo.", L"foo.\\inside-dot", L"foo\\inside-plain"})
        ASSERT_TRUE(::CreateDirectoryW((extended + name).c_str(), nullptr)) << ::GetLastError();
    window.Open();
    window.ClickItem(window.Item({L"foo."}));
    EXPECT_EQ(window.Chosen(), L"foo");

    window.Press(main::Protect);
    const fs::path chosen = world.drive / L"foo.";
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, texts::Fill(texts::Locked, {core::Shown(chosen)}));
    const fs::path locked = world.work / core::FromUtf8(core::LockName);
    EXPECT_NE(::GetFileAttributesW((L"\\\\?\\" + (locked / L"inside-dot").wstring()).c_str()),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesW((extended + L"foo\\inside-plain").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ItemTexts(window.Tree(), TVI_ROOT),
              (Names{L"apple", L"Banana", L"cherry", L"foo", L"Photos.old", L"work"}));

    window.Press(main::Unprotect);
    ASSERT_EQ(world.messages.shown.size(), 2u);
    EXPECT_EQ(world.messages.shown[1].text, texts::Fill(texts::Unlocked, {core::Shown(chosen)}));
    EXPECT_NE(::GetFileAttributesW((extended + L"foo.\\inside-dot").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ItemTexts(window.Tree(), TVI_ROOT),
              (Names{L"apple", L"Banana", L"cherry", L"foo", L"foo.", L"Photos.old", L"work"}));
}

// The window hands the core its message boxes: a damaged record is asked about, not refused.
TEST(MainWindow, ADamagedRecordIsAskedAboutThroughTheWindowsBoxes)
{
    World world;
    Main window(world);
    world.store.values[std::string(core::keys::LockedFolder)] = "garbage!garbage!";
    window.Open();
    world.messages.QueueAnswer(core::Answer::No);
    window.Press(main::Protect);
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].buttons, core::Buttons::YesNo);
    EXPECT_NE(world.messages.shown[0].text.find(texts::RecordDamagedAsk.substr(0, 40)), std::string::npos);
    window.Press(main::Unprotect); // answered Yes
    ASSERT_EQ(world.messages.shown.size(), 3u);
    EXPECT_EQ(world.messages.shown[2].text, texts::RecordForgotten);
    EXPECT_EQ(world.store.Value(core::keys::LockedFolder), "");
}

TEST(MainWindow, LockWithNothingChosenAsksForAFolder)
{
    World world;
    Main window(world);
    window.Open();
    window.Press(main::Protect);
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, texts::ChooseFolder);
    EXPECT_EQ(world.files.moveCalls, 0);
}

TEST(MainWindow, AMoveThatFailsIsToldAndTheTreeStaysAsItWas)
{
    World world;
    Main window(world);
    window.Open();
    window.ClickItem(window.Item({L"Banana"}));
    world.files.moves.push_back(core::MoveError::InUse);
    window.Press(main::Protect);
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].icon, Icon::Critical);
    EXPECT_NE(world.messages.shown[0].text.find(core::Shown(world.drive / "Banana")), std::string::npos);
    EXPECT_TRUE(fs::exists(world.drive / "Banana"));
    EXPECT_EQ(ItemNamed(window.Tree(), TVI_ROOT, L"Banana"), TreeView_GetSelection(window.Tree()));
}

TEST(MainWindow, ReadingTheTreeAfreshKeepsOpenBranchesAndTheScrollPosition)
{
    World world;
    for (int i = 0; i < 40; ++i)
        world.Folder("C/many/f" + std::to_string(10 + i));
    Main window(world);
    window.Open();
    const HWND tree = window.Tree();
    window.ClickItem(window.Item({L"Banana"}));
    TreeView_Expand(tree, window.Item({L"apple"}), TVE_EXPAND);
    const HTREEITEM f30 = window.Item({L"many", L"f30"});
    ASSERT_NE(f30, nullptr);
    TreeView_Select(tree, f30, TVGN_FIRSTVISIBLE);
    ASSERT_EQ(TreeView_GetFirstVisible(tree), f30);

    window.Press(main::Protect);
    ASSERT_EQ(world.messages.shown.size(), 1u);
    ASSERT_EQ(world.messages.shown[0].text,
              texts::Fill(texts::Locked, {core::Shown(world.drive / "Banana")}));
    const auto expanded = [&](HTREEITEM item) {
        return (TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    };
    EXPECT_EQ(ItemNamed(tree, TVI_ROOT, L"Banana"), nullptr);
    EXPECT_TRUE(expanded(ItemNamed(tree, TVI_ROOT, L"apple")));
    EXPECT_TRUE(expanded(ItemNamed(tree, TVI_ROOT, L"many")));
    EXPECT_EQ(ItemTexts(tree, ItemNamed(tree, TVI_ROOT, L"apple")), Names{L"core"});
    EXPECT_EQ(testing::ItemText(tree, TreeView_GetFirstVisible(tree)), L"f30");

    window.Press(main::Unprotect);
    EXPECT_NE(ItemNamed(tree, TVI_ROOT, L"Banana"), nullptr);
    EXPECT_EQ(testing::ItemText(tree, TreeView_GetFirstVisible(tree)), L"f30");
    EXPECT_TRUE(expanded(ItemNamed(tree, TVI_ROOT, L"apple")));
}

struct BannerCase
{
    const char* name;
    bool opens;
};

std::ostream& operator<<(std::ostream& out, const BannerCase& c)
{
    return out << c.name;
}

class Banner : public ::testing::TestWithParam<BannerCase>
{
};

TEST_P(Banner, AClickOpensTheInstructionsOrSaysWhereTheyAre)
{
    World world;
    world.browser.result = GetParam().opens;
    Main window(world);
    window.Open();
    testing::Click(window.Control(main::Image2), {276, 15});
    EXPECT_EQ(world.browser.opened, std::vector<std::string>{world.services.productPage});
    if (GetParam().opens) {
        EXPECT_TRUE(world.messages.shown.empty());
        return;
    }
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, texts::Fill(texts::BrowserFailed, {world.services.productPage}));
    EXPECT_EQ(world.messages.shown[0].icon, Icon::Exclamation);
}

INSTANTIATE_TEST_SUITE_P(Main, Banner,
                         ::testing::Values(BannerCase{"browser_opens", true},
                                           BannerCase{"no_browser", false}),
                         platform::win32::testing::CaseName());

TEST(MainWindow, TheResetCommandAsksFirst)
{
    World world;
    Main window(world);
    window.Open();
    world.messages.QueueAnswer(core::Answer::No);
    ::SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(main::CreaSecPass, 0), 0);
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, texts::ResetQuestion());
    EXPECT_EQ(world.messages.shown[0].icon, Icon::Information);
    EXPECT_EQ(world.messages.shown[0].buttons, core::Buttons::YesNo);
    EXPECT_EQ(window.resets, 0);
    world.messages.QueueAnswer(core::Answer::Yes);
    ::SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(main::CreaSecPass, 0), 0);
    EXPECT_EQ(window.resets, 1);
}

TEST(MainWindow, ClosingItUnloadsIt)
{
    World world;
    Main window(world);
    window.Open();
    ::SendMessageW(window.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(window.unloads, 1);
    EXPECT_EQ(window.window->Handle(), nullptr);
}

} // namespace
} // namespace bolthold::ui::win32
