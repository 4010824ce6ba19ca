// The main window on its own: its design, DPI and tab order; the drive list wired to the core's folder
// choice; the folder tree read one level at a time, the keyboard and the mouse choosing in it, and read
// afresh after Lock and Unlock; the banner and the password reset command. What the folder choice
// decides is the core's and is tested there.
#include "WindowTestKit.h"

#include <bolthold/core/Design.h>
#include <bolthold/core/FolderNames.h>
#include <bolthold/core/SettingsKeys.h>
#include <bolthold/core/Texts.h>
#include <bolthold/platform/win32/Text.h>

#include "CaseName.h"
#include "Ids.h"

#include <gtest/gtest.h>

#include <windowsx.h>

#include <algorithm>
#include <memory>

namespace fs = std::filesystem;

namespace bolthold::ui::win32 {
namespace {

namespace design = core::design;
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
    // Builds the drive before any window opens. It holds four visible folders with core inside
    // apple, a file in Photos.old to check content after a lock and unlock, and a hidden folder
    // secret that the tree must leave out.
    explicit Main(World& inside) : world(inside)
    {
        for (const char* name : {"apple/core", "Banana", "cherry", "Photos.old"})
            world.Folder(fs::path("C") / name);
        platform::testing::WriteText(world.drive / "Photos.old" / "holiday.txt", "sea and sand");
        const fs::path secret = world.Folder("C/secret");
        ::SetFileAttributesW(secret.c_str(), FILE_ATTRIBUTE_HIDDEN);
    }
    // Kept apart from the constructor so that a test can change the store or add folders before
    // the window reads them.
    void Open()
    {
        // The first event counts resets and the second counts unloads. The counters are declared
        // after window, but window is created here and not in the constructor, so they already
        // exist.
        window = std::make_unique<Form1>(world.services,
                                         Form1::Events{[this] { ++resets; }, [this] { ++unloads; }});
        window->Show();
    }
    HWND Handle() const { return window->Handle(); }
    HWND Control(int id) const { return ::GetDlgItem(window->Handle(), id); }
    HWND Tree() const { return Control(main::Dir1); }
    // Text1 shows the chosen folder's name as the window presents it.
    std::wstring Chosen() const { return testing::TextOf(Control(main::Text1)); }
    void Press(int button) { ::SendMessageW(Control(button), BM_CLICK, 0, 0); }

    // The item of a folder below the drive's root, its branches opened.
    HTREEITEM Item(std::initializer_list<const wchar_t*> names) const
    {
        // Starts at the tree's root, and looks up each later name among the children of the item
        // found before it.
        HTREEITEM item = TVI_ROOT;
        for (const wchar_t* name : names) {
            // Branches are read only when opened, so each item on the way is expanded before its
            // children are searched. The last item is found but not expanded.
            if (item != TVI_ROOT)
                TreeView_Expand(Tree(), item, TVE_EXPAND);
            item = ItemNamed(Tree(), item, name);
            // Returns nullptr as soon as a name is missing, so callers can assert on the result.
            if (item == nullptr)
                return nullptr;
        }
        return item;
    }
    void ClickItem(HTREEITEM item)
    {
        RECT text{};
        // TRUE asks for the rectangle of the text alone, so the click lands on the label rather
        // than on the expand button. The call fails for an item scrolled out of view.
        ASSERT_TRUE(TreeView_GetItemRect(Tree(), item, &text, TRUE));
        testing::Click(Tree(), {(text.left + text.right) / 2, (text.top + text.bottom) / 2});
    }
    // Chooses a drive in the drive list as the list itself reports a choice.
    void ChooseDrive(const fs::path& root)
    {
        const HWND list = Control(main::Drive1);
        for (const auto& drive : world.drives.List()) {
            // Both roots are passed through core::Clean before they are compared.
            if (core::Clean(drive.root) != core::Clean(root))
                continue;
            // The list entry is found by an exact match on the drive's display name.
            const int index = ComboBox_FindStringExact(list, -1, Wide(drive.DisplayName()).c_str());
            ASSERT_GE(index, 0);
            // Setting the selection sends no CBN_SELCHANGE, so the test sends the notification
            // itself, as the list would on a user's choice.
            ComboBox_SetCurSel(list, index);
            ::SendMessageW(Handle(), WM_COMMAND, MAKEWPARAM(main::Drive1, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(list));
            return;
        }
        // A root that is not among the listed drives fails the test.
        FAIL() << "no such drive " << root;
    }
    std::wstring ShownDrive() const { return testing::TextOf(Control(main::Drive1)); }
    // Returns an empty name when no drive has that root.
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

TEST(MainWindow, FollowsTheDesignWithItsTextsAndTips)
{
    World world;
    Main window(world);
    window.Open();
    // At 96 DPI every control must sit where the design puts it.
    testing::ExpectDesign(window.Handle(), design::Main, main::Controls, USER_DEFAULT_SCREEN_DPI);
    for (const ControlKind& kind : main::Controls) {
        const design::Control& control = *design::Main.Find(kind.name);
        if (kind.id != main::Drive1) { // a drop-down list shows its drive
            EXPECT_EQ(testing::TextOf(window.Control(kind.id)), Wide(control.text)) << kind.name;
        }
        // Every control's tip is compared, the drive list's included.
        EXPECT_EQ(testing::TipOf(window.Handle(), window.Control(kind.id)), Wide(control.tip)) << kind.name;
    }
}

TEST(MainWindow, HasTheCaptionMenuColourAndBannerOfTheDesign)
{
    World world;
    Main window(world);
    window.Open();
    const std::wstring caption = testing::TextOf(window.Handle());
    const std::wstring page = L"Product Page: " + Wide(world.services.productPage);
    // The caption must end with "Product Page: " and the page. std::min keeps substr in range when
    // the caption is shorter than that ending.
    EXPECT_EQ(caption.substr(caption.size() - std::min(caption.size(), page.size())), page)
        << "names the page";
    RECT client{};
    ::GetClientRect(window.Handle(), &client);
    EXPECT_EQ(client.right, design::TwipsToPixels(design::Main.width, 96));
    EXPECT_EQ(client.bottom, design::TwipsToPixels(design::Main.height, 96));
    // The class background must be the system brush for COLOR_MENU.
    EXPECT_EQ(reinterpret_cast<HBRUSH>(::GetClassLongPtrW(window.Handle(), GCLP_HBRBACKGROUND)),
              ::GetSysColorBrush(COLOR_MENU));

    const HMENU menu = ::GetMenu(window.Handle());
    // The menu bar has one item, the file menu, which holds one command, CreaSecPass, under the
    // text ResetCommand.
    ASSERT_EQ(::GetMenuItemCount(menu), 1);
    wchar_t text[128] = {};
    ::GetMenuStringW(menu, 0, text, 128, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), Wide(texts::FileMenu));
    const HMENU file = ::GetSubMenu(menu, 0);
    ASSERT_EQ(::GetMenuItemCount(file), 1);
    EXPECT_EQ(::GetMenuItemID(file, 0), static_cast<UINT>(main::CreaSecPass));
    ::GetMenuStringW(file, 0, text, 128, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), Wide(texts::ResetCommand));

    // STM_GETIMAGE returns the bitmap set on Image2.
    const auto banner = reinterpret_cast<HBITMAP>(
        ::SendMessageW(window.Control(main::Image2), STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP picture{};
    ASSERT_TRUE(::GetObjectW(banner, sizeof picture, &picture));
    const design::Control& place = *design::Main.Find("Image2");
    // At 96 DPI the bitmap's size in pixels equals Image2's place in twips divided by fifteen.
    EXPECT_EQ(picture.bmWidth, design::TwipsToPixels(place.width, 96)) << "the picture fills its place";
    EXPECT_EQ(picture.bmHeight, design::TwipsToPixels(place.height, 96));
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
    // As in the gate window, the label clips its siblings, so it does not paint over the box's
    // border.
    EXPECT_NE(::GetWindowLongPtrW(window.Control(main::Label1), GWL_STYLE) & WS_CLIPSIBLINGS, 0);
}

// Moved to a monitor of 150 %: every control and font grows by half, the window to the size offered.
TEST(MainWindow, FollowsTheDpiOfTheMonitorItIsMovedTo)
{
    World world;
    Main window(world);
    window.Open();
    // The message offers a frame of 880 × 560 pixels at (100, 50).
    RECT offered{100, 50, 100 + 880, 50 + 560};
    ::SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&offered));
    RECT frame{};
    ::GetWindowRect(window.Handle(), &frame);
    // The frame takes the offered left and bottom edges.
    EXPECT_EQ(frame.left, offered.left);
    EXPECT_EQ(frame.bottom, offered.bottom);
    testing::ExpectDesign(window.Handle(), design::Main, main::Controls, 144);
    const RECT lock = testing::PlaceOf(window.Control(main::Protect));
    EXPECT_EQ(lock.right - lock.left, 518) << "5175 twips at 144 DPI, rounded up from 517.5";
    // 13.5 × 144 / 72 = 27, the size of the buttons font in the layout cases.
    EXPECT_EQ(testing::FontOf(window.Control(main::Protect)).lfHeight, -27);
    EXPECT_EQ(testing::PlaceOf(window.Control(main::Drive1)).bottom, 36)
        << "the drive list stays as high as designed";
}

TEST(MainWindow, TabGoesThroughTheControlsInDesignOrder)
{
    World world;
    Main window(world);
    window.Open();
    std::vector<int> order;
    HWND control = window.Control(main::Drive1);
    // Eight steps over six tab stops show that the order wraps back to Drive1 after Command5.
    for (int i = 0; i < 8; ++i) {
        order.push_back(::GetDlgCtrlID(control));
        control = ::GetNextDlgTabItem(window.Handle(), control, FALSE);
    }
    EXPECT_EQ(order, (std::vector<int>{main::Drive1, main::Dir1, main::Text1, main::Protect, main::Unprotect,
                                       main::Command5, main::Drive1, main::Dir1}));
    // Tab pressed inside the tree moves focus to Text1, the next control after Dir1.
    testing::PressKey(window.Tree(), VK_TAB, nullptr, {window.Handle()});
    EXPECT_EQ(::GetFocus(), window.Control(main::Text1));
}

TEST(MainWindow, StartsAtTheWorkingDirectoryWithNothingChosen)
{
    World world;
    Main window(world);
    window.Open();
    const HWND tree = window.Tree();
    // At open the tree selects the working directory's item, yet Text1 stays empty: a highlighted
    // folder is not a chosen one.
    const HTREEITEM work = TreeView_GetSelection(tree);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(testing::ItemText(tree, work), L"work");
    EXPECT_EQ(window.window->FolderListPath(), core::Clean(world.work));
    EXPECT_EQ(window.Chosen(), L"");
    // The drive list shows the drive that holds the working directory.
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
    // Sets the working directory to deep for this scope, so the window opens four levels down.
    const testing::WorkingDirectory inside(deep);
    Main window(world);
    window.Open();
    const HWND tree = window.Tree();
    EXPECT_EQ(window.window->FolderListPath(), core::Clean(deep));
    const HTREEITEM selected = TreeView_GetSelection(tree);
    EXPECT_EQ(testing::ItemText(tree, selected), L"q1");
    // Walks from q1 up to the top, and each ancestor must be expanded.
    for (HTREEITEM above = TreeView_GetParent(tree, selected); above != nullptr;
         above = TreeView_GetParent(tree, above))
        EXPECT_NE(TreeView_GetItemState(tree, above, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
    RECT visible{};
    // A TRUE result means the item lies in view.
    EXPECT_TRUE(TreeView_GetItemRect(tree, selected, &visible, TRUE));
}

TEST(MainWindow, ShowsVisibleFoldersInCaseBlindOrderAndReadsABranchWhenOpened)
{
    World world;
    Main window(world);
    window.Open();
    const HWND tree = window.Tree();
    // secret is hidden and absent. The order ignores case, which puts Banana between apple and
    // cherry.
    EXPECT_EQ(ItemTexts(tree, TVI_ROOT), (Names{L"apple", L"Banana", L"cherry", L"Photos.old", L"work"}));
    const HTREEITEM apple = ItemNamed(tree, TVI_ROOT, L"apple");
    EXPECT_EQ(TreeView_GetChild(tree, apple), nullptr) << "read only when opened";
    // This folder is created after the window opened, yet it appears once apple is expanded, so a
    // branch is read when it opens.
    world.Folder("C/apple/seeds");
    TreeView_Expand(tree, apple, TVE_EXPAND);
    EXPECT_EQ(ItemTexts(tree, apple), (Names{L"core", L"seeds"}));

    // cChildren tells whether an item gets an expand button.
    TVITEMW children{};
    children.mask = TVIF_CHILDREN;
    for (const auto& [name, has] : {std::pair{L"apple", 1}, std::pair{L"Banana", 0}}) {
        children.hItem = ItemNamed(tree, TVI_ROOT, name);
        // The value is reset to -1 before each query, so a stale value cannot pass the check.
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
    // The tree item Photos.old shows as Photos in Text1, while FolderListPath keeps the full path.
    window.ClickItem(window.Item({L"Photos.old"}));
    EXPECT_EQ(window.window->FolderListPath(), core::Clean(world.drive / "Photos.old"));
    EXPECT_EQ(window.Chosen(), L"Photos");
    // Item expands apple on the way to core.
    window.ClickItem(window.Item({L"apple", L"core"}));
    EXPECT_EQ(window.window->FolderListPath(), core::Clean(world.drive / "apple" / "core"));
    EXPECT_EQ(window.Chosen(), L"core");
}

// The highlight is the choice: the arrow keys choose as they move; the start folder, highlighted but
// not chosen, is chosen by Enter or a click on it.
TEST(MainWindow, TheArrowKeysChooseAndEnterChoosesTheStartFolder)
{
    World world;
    Main window(world);
    window.Open();
    const HWND tree = window.Tree();
    EXPECT_EQ(window.Chosen(), L"");
    // Enter chooses the highlighted start folder.
    testing::PressKey(tree, VK_RETURN, nullptr, {window.Handle()});
    EXPECT_EQ(window.window->FolderListPath(), core::Clean(world.work));
    EXPECT_EQ(window.Chosen(), L"work");
    // Up from work moves to Photos.old, just above it in the root list, and chooses it as it
    // moves.
    testing::PressKey(tree, VK_UP, nullptr, {window.Handle()});
    EXPECT_EQ(testing::ItemText(tree, TreeView_GetSelection(tree)), L"Photos.old");
    EXPECT_EQ(window.window->FolderListPath(), core::Clean(world.drive / "Photos.old"));
    EXPECT_EQ(window.Chosen(), L"Photos");
    // Home moves to the first item, apple, and Down then moves to Banana.
    testing::PressKey(tree, VK_HOME, nullptr, {window.Handle()});
    EXPECT_EQ(window.Chosen(), L"apple");
    testing::PressKey(tree, VK_DOWN, nullptr, {window.Handle()});
    EXPECT_EQ(window.Chosen(), L"Banana");
    // Choosing with the keyboard shows no message.
    EXPECT_TRUE(world.messages.shown.empty());
}

TEST(MainWindow, AClickOnTheHighlightedStartFolderChoosesIt)
{
    World world;
    Main window(world);
    window.Open();
    ASSERT_EQ(window.Chosen(), L"");
    // The selection does not change here, yet the click still chooses the folder.
    window.ClickItem(TreeView_GetSelection(window.Tree()));
    EXPECT_EQ(window.window->FolderListPath(), core::Clean(world.work));
    EXPECT_EQ(window.Chosen(), L"work");
}

// One row of the drive table: the drive's root folder, its type, whether the root exists, whether
// the drive is listed in world.drives.blind, and the notice if it is refused.
struct DriveCase
{
    const char* name;
    const char* folder;
    DriveType type;
    // When false, the root folder is never created.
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

// The drive list is wired to the core's check: a refused drive is told and the tree goes back to the
// system drive; a drive the tree cannot read is not ready; another fixed disk shows its folders.
TEST_P(DriveCheck, IsWiredToTheDriveList)
{
    const DriveCase& c = GetParam();
    World world;
    const fs::path root = world.dir / c.folder;
    // When the root exists, Music is its only folder.
    if (c.exists)
        world.Folder(fs::path(c.folder) / "Music");
    world.drives.entries.push_back({root, c.type});
    if (c.blind)
        world.drives.blind.push_back(root);
    Main window(world);
    window.Open();
    // apple is chosen first, so the accepted case can show that changing drive clears the choice.
    window.ClickItem(window.Item({L"apple"}));
    window.ChooseDrive(root);
    const HWND tree = window.Tree();
    if (c.notice.empty()) {
        EXPECT_TRUE(world.messages.shown.empty());
        EXPECT_EQ(window.ShownDrive(), window.DriveName(root));
        EXPECT_EQ(window.window->CurrentDrive(), core::Clean(root));
        EXPECT_EQ(window.window->FolderListPath(), core::Clean(root));
        EXPECT_EQ(window.Chosen(), L"");
        // The tree now lists the new drive's root.
        EXPECT_EQ(ItemTexts(tree, TVI_ROOT), Names{L"Music"});
        window.ClickItem(window.Item({L"Music"}));
        EXPECT_EQ(window.Chosen(), L"Music");
        return;
    }
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, c.notice);
    EXPECT_EQ(world.messages.shown[0].icon, Icon::Exclamation);
    // A refused drive sets the list back to the system drive, and the tree lists that drive again
    // with the folder list somewhere inside it.
    EXPECT_EQ(window.ShownDrive(), window.DriveName(world.drive));
    EXPECT_EQ(window.window->CurrentDrive(), core::Clean(world.drive));
    EXPECT_TRUE(core::IsSameOrInside(window.window->FolderListPath(), world.drive));
    EXPECT_EQ(ItemTexts(tree, TVI_ROOT), (Names{L"apple", L"Banana", L"cherry", L"Photos.old", L"work"}));
}

// A removable drive, a missing root and a blind drive are refused; a second fixed disk is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Main, DriveCheck,
    ::testing::Values(
        DriveCase{"removable", "usb", DriveType::Removable, true, false, texts::NotFixedDrive},
        DriveCase{"not_ready", "missing", DriveType::NoRootDir, false, false, texts::NotRecognisedDrive},
        DriveCase{"drive_part_unknown", "blind", DriveType::Fixed, true, true, texts::NotRecognisedDrive},
        DriveCase{"another_fixed_disk", "second", DriveType::Fixed, true, false, ""}),
    platform::win32::testing::CaseName());

TEST(MainWindow, ListsEveryDriveByItsNameAndTheKeyboardChangesDrive)
{
    World world;
    world.Folder("second/Music");
    // second and then usb are added after the system drive.
    world.drives.entries.push_back({world.dir / "second", DriveType::Fixed});
    world.Folder("usb");
    world.drives.entries.push_back({world.dir / "usb", DriveType::Removable});
    Main window(world);
    window.Open();
    const HWND list = window.Control(main::Drive1);
    Names shown;
    // ComboBox_GetLBText takes no length, so the buffer is sized generously.
    for (int i = 0; i < ComboBox_GetCount(list); ++i) {
        wchar_t text[MAX_PATH * 2] = {};
        ComboBox_GetLBText(list, i, text);
        shown.emplace_back(text);
    }
    Names expected;
    for (const auto& drive : world.drives.List())
        expected.push_back(Wide(drive.DisplayName()));
    // The list shows every drive in the order of List(), each by its display name.
    EXPECT_EQ(shown, expected);

    // Down in the list moves to the next drive, and the move is checked like a choice: second is
    // fixed and is accepted.
    testing::PressKey(list, VK_DOWN, nullptr, {window.Handle()});
    EXPECT_EQ(window.window->CurrentDrive(), core::Clean(world.dir / "second"));
    EXPECT_EQ(ItemTexts(window.Tree(), TVI_ROOT), Names{L"Music"});
    // The next drive, usb, is removable and refused, and the current drive goes back to the system
    // drive.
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
    // A locked folder is moved under the working directory with the name LockName.
    const fs::path locked = world.work / core::FromUtf8(core::LockName);
    window.ClickItem(window.Item({L"Photos.old"}));

    window.Press(main::Protect);
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, texts::Fill(texts::Locked, {core::Shown(photos)}));
    EXPECT_EQ(world.messages.shown[0].icon, Icon::Information);
    // After the lock, the folder has gone from its place, sits hidden under the lock name, has a
    // record in the store, and is missing from the tree, which was read again.
    EXPECT_FALSE(fs::exists(photos));
    const DWORD attributes = ::GetFileAttributesW(locked.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_FALSE(world.store.Value(core::keys::LockedFolder).empty());
    EXPECT_EQ(ItemTexts(window.Tree(), TVI_ROOT), (Names{L"apple", L"Banana", L"cherry", L"work"}));

    // Command5 names the locked folder with no icon.
    window.Press(main::Command5);
    ASSERT_EQ(world.messages.shown.size(), 2u);
    EXPECT_EQ(world.messages.shown[1].text, core::Shown(photos));
    EXPECT_EQ(world.messages.shown[1].icon, Icon::None);

    window.Press(main::Unprotect);
    ASSERT_EQ(world.messages.shown.size(), 3u);
    EXPECT_EQ(world.messages.shown[2].text, texts::Fill(texts::Unlocked, {core::Shown(photos)}));
    // The file inside has come back unchanged.
    EXPECT_EQ(platform::testing::ReadText(photos / "holiday.txt"), "sea and sand");
    EXPECT_FALSE(fs::exists(locked));
    EXPECT_EQ(ItemTexts(window.Tree(), TVI_ROOT),
              (Names{L"apple", L"Banana", L"cherry", L"Photos.old", L"work"}));

    window.Press(main::Command5);
    ASSERT_EQ(world.messages.shown.size(), 4u);
    // Once the folder is unlocked, Command5 reports that nothing is locked.
    EXPECT_EQ(world.messages.shown[3].text, texts::NoneLocked);
}

// "foo." beside "foo": the tree shows both, and the one clicked is the one locked and put back; a plain
// path would have taken "foo" for it.
TEST(MainWindow, ATrailingDotChoosesAndLocksThatFolderNotTheOneBesideIt)
{
    World world;
    Main window(world);
    const std::wstring extended = L"\\\\?\\" + world.drive.wstring() + L"\\";
    // Each folder holds its own subfolder, so the one that moved can be told apart.
    for (const wchar_t* name : {L"foo", L"foo.", L"foo.\\inside-dot", L"foo\\inside-plain"})
        ASSERT_TRUE(::CreateDirectoryW((extended + name).c_str(), nullptr)) << ::GetLastError();
    window.Open();
    window.ClickItem(window.Item({L"foo."}));
    // As with Photos.old, Text1 shows the name without what follows its last dot.
    EXPECT_EQ(window.Chosen(), L"foo");

    window.Press(main::Protect);
    const fs::path chosen = world.drive / L"foo.";
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, texts::Fill(texts::Locked, {core::Shown(chosen)}));
    const fs::path locked = world.work / core::FromUtf8(core::LockName);
    // inside-dot is found under the lock name, which shows that "foo." was the folder that moved.
    EXPECT_NE(::GetFileAttributesW((L"\\\\?\\" + (locked / L"inside-dot").wstring()).c_str()),
              INVALID_FILE_ATTRIBUTES);
    // foo and its subfolder stay where they were.
    EXPECT_NE(::GetFileAttributesW((extended + L"foo\\inside-plain").c_str()), INVALID_FILE_ATTRIBUTES);
    // "foo." is gone from the tree and "foo" remains.
    EXPECT_EQ(ItemTexts(window.Tree(), TVI_ROOT),
              (Names{L"apple", L"Banana", L"cherry", L"foo", L"Photos.old", L"work"}));

    window.Press(main::Unprotect);
    ASSERT_EQ(world.messages.shown.size(), 2u);
    EXPECT_EQ(world.messages.shown[1].text, texts::Fill(texts::Unlocked, {core::Shown(chosen)}));
    // After the unlock, "foo." is back with its subfolder.
    EXPECT_NE(::GetFileAttributesW((extended + L"foo.\\inside-dot").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ItemTexts(window.Tree(), TVI_ROOT),
              (Names{L"apple", L"Banana", L"cherry", L"foo", L"foo.", L"Photos.old", L"work"}));
}

// The window hands the core its message boxes: a damaged record is asked about, not refused.
TEST(MainWindow, ADamagedRecordIsAskedAboutThroughTheWindowsBoxes)
{
    World world;
    Main window(world);
    // The damaged record goes into the store before Open, so the window meets it.
    world.store.values[std::string(core::keys::LockedFolder)] = "garbage!garbage!";
    window.Open();
    // The first question is answered No.
    world.messages.QueueAnswer(core::Answer::No);
    window.Press(main::Protect);
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].buttons, core::Buttons::YesNo);
    // Only the first 40 characters of RecordDamagedAsk are searched for in the shown text.
    EXPECT_NE(world.messages.shown[0].text.find(texts::RecordDamagedAsk.substr(0, 40)), std::string::npos);
    window.Press(main::Unprotect); // answered Yes
    ASSERT_EQ(world.messages.shown.size(), 3u);
    // The third message reports that the record was forgotten, and the stored value is emptied.
    EXPECT_EQ(world.messages.shown[2].text, texts::RecordForgotten);
    EXPECT_EQ(world.store.Value(core::keys::LockedFolder), "");
}

TEST(MainWindow, LockWithNothingChosenAsksForAFolder)
{
    World world;
    Main window(world);
    window.Open();
    // The start folder is highlighted but not chosen, so Protect has nothing to lock.
    window.Press(main::Protect);
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, texts::ChooseFolder);
    // No move was even tried.
    EXPECT_EQ(world.files.moveCalls, 0);
}

TEST(MainWindow, AMoveThatFailsIsToldAndTheTreeStaysAsItWas)
{
    World world;
    Main window(world);
    window.Open();
    window.ClickItem(window.Item({L"Banana"}));
    // The next move reports InUse.
    world.files.moves.push_back(core::MoveError::InUse);
    window.Press(main::Protect);
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].icon, Icon::Critical);
    // The failure is Critical and names the folder that could not move.
    EXPECT_NE(world.messages.shown[0].text.find(core::Shown(world.drive / "Banana")), std::string::npos);
    EXPECT_TRUE(fs::exists(world.drive / "Banana"));
    // Banana stays on the drive, and it stays the tree's selection.
    EXPECT_EQ(ItemNamed(window.Tree(), TVI_ROOT, L"Banana"), TreeView_GetSelection(window.Tree()));
}

TEST(MainWindow, ReadingTheTreeAfreshKeepsOpenBranchesAndTheScrollPosition)
{
    World world;
    // Forty folders, f10 to f49, under many make the tree scroll. Two-digit names keep their text
    // order the same as their number order.
    for (int i = 0; i < 40; ++i)
        world.Folder("C/many/f" + std::to_string(10 + i));
    Main window(world);
    window.Open();
    const HWND tree = window.Tree();
    // Banana is chosen to be locked. apple is expanded here, and many is expanded by Item on the
    // way to f30.
    window.ClickItem(window.Item({L"Banana"}));
    TreeView_Expand(tree, window.Item({L"apple"}), TVE_EXPAND);
    const HTREEITEM f30 = window.Item({L"many", L"f30"});
    ASSERT_NE(f30, nullptr);
    // Scrolls the tree so that f30 is the first visible row.
    TreeView_Select(tree, f30, TVGN_FIRSTVISIBLE);
    ASSERT_EQ(TreeView_GetFirstVisible(tree), f30);

    window.Press(main::Protect);
    ASSERT_EQ(world.messages.shown.size(), 1u);
    ASSERT_EQ(world.messages.shown[0].text,
              texts::Fill(texts::Locked, {core::Shown(world.drive / "Banana")}));
    const auto expanded = [&](HTREEITEM item) {
        return (TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    };
    // After the lock, Banana is gone while the expanded branches and the scroll position stay.
    EXPECT_EQ(ItemNamed(tree, TVI_ROOT, L"Banana"), nullptr);
    EXPECT_TRUE(expanded(ItemNamed(tree, TVI_ROOT, L"apple")));
    EXPECT_TRUE(expanded(ItemNamed(tree, TVI_ROOT, L"many")));
    // apple is read again and holds only core.
    EXPECT_EQ(ItemTexts(tree, ItemNamed(tree, TVI_ROOT, L"apple")), Names{L"core"});
    EXPECT_EQ(testing::ItemText(tree, TreeView_GetFirstVisible(tree)), L"f30");

    // The unlock reads the tree again: Banana is back, and the scroll position and the expanded
    // branch are kept.
    window.Press(main::Unprotect);
    EXPECT_NE(ItemNamed(tree, TVI_ROOT, L"Banana"), nullptr);
    EXPECT_EQ(testing::ItemText(tree, TreeView_GetFirstVisible(tree)), L"f30");
    EXPECT_TRUE(expanded(ItemNamed(tree, TVI_ROOT, L"apple")));
}

TEST(MainWindow, AClickOnTheBannerOpensTheInstructions)
{
    World world;
    Main window(world);
    window.Open();
    // A point inside the banner. The click opens the product page once and shows no message.
    testing::Click(window.Control(main::Image2), {276, 15});
    EXPECT_EQ(world.browser.opened, std::vector<std::string>{world.services.productPage});
    EXPECT_TRUE(world.messages.shown.empty());
}

// The command is the window flow's, which asks first: the window only reports it, and stays.
TEST(MainWindow, TheResetCommandIsReported)
{
    World world;
    Main window(world);
    window.Open();
    ::SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(main::CreaSecPass, 0), 0);
    // The window counts one reset, shows nothing, stays open and is not unloaded.
    EXPECT_EQ(window.resets, 1);
    EXPECT_TRUE(world.messages.shown.empty());
    EXPECT_NE(window.window->Handle(), nullptr);
    EXPECT_EQ(window.unloads, 0);
}

TEST(MainWindow, ClosingItUnloadsIt)
{
    World world;
    Main window(world);
    window.Open();
    ::SendMessageW(window.Handle(), WM_CLOSE, 0, 0);
    // The close counts one unload and leaves the handle null.
    EXPECT_EQ(window.unloads, 1);
    EXPECT_EQ(window.window->Handle(), nullptr);
}

} // namespace
} // namespace bolthold::ui::win32
