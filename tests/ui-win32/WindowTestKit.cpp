/*
 * Supplies the window tests with a prepared world and with helpers that act as the user and read
 * back what windows show. World builds its members in declaration order: a temporary folder with C
 * and C/work inside, the fakes bundled into core::Services, and last the switch into work, which
 * is undone when the World goes. Pump, PressKey and Click post input and then run the queued
 * messages, so their effects have happened when they return. The query helpers read text, z-order,
 * placement, fonts, tree items and tooltips, and main registers the common control classes before
 * any test runs.
 */
#include "WindowTestKit.h"

#include <gtest/gtest.h>

namespace bolthold::ui::win32::testing {

namespace {

fs::path Made(const fs::path& path)
{
    fs::create_directories(path);
    return path;
}

} // namespace

// work is created in its initializer because cwd, built last, switches into it and
// fs::current_path throws on a missing folder.
World::World()
    : drive(dir / "C"), work(Made(dir / "C" / "work")),
      services{store,  messages,    browser,
               busy,   pump,        files,
               drives, environment, "file:///C:/Program%20Files/Bolthold/instructions.html"},
      cwd(work)
{
    // The drive folder is listed as the one fixed drive and is also the system drive.
    drives.entries.push_back({drive, core::DriveType::Fixed});
    drives.system = drive;
}

fs::path World::Folder(const fs::path& relative) const
{
    // Joining with / replaces dir entirely when relative is absolute; create_directories leaves an
    // existing folder as it is.
    fs::path path = dir / relative;
    fs::create_directories(path);
    return path;
}

void Pump(App* app, const std::vector<HWND>& dialogs)
{
    MSG message;
    // Bounded: a window that never stops asking to be painted must not hang the test.
    for (int i = 0; i < 100000 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        // A posted quit is dropped so that the test, not the program, decides when pumping ends.
        if (message.message == WM_QUIT)
            continue;
        // The App gets the first pick, as in the program's loop; a message it takes goes no
        // further.
        if (app != nullptr && app->PreTranslate(message))
            continue;
        bool used = false;
        for (const HWND dialog : dialogs)
            used = used || (::IsWindow(dialog) && ::IsDialogMessageW(dialog, &message));
        if (used)
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void PressKey(HWND target, UINT key, App* app, const std::vector<HWND>& dialogs)
{
    ::SetFocus(target);
    // Both messages carry repeat count 1 and the scan code in bits 16 to 23; the release also sets
    // bits 30 and 31, so for scan code 0x1C the press carries 0x001C0001 and the release
    // 0xC01C0001.
    const UINT scan = ::MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    ::PostMessageW(target, WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)));
    ::PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | 0xC0000000u));
    // Pumping runs TranslateMessage on the posted press, so a character key also reaches the
    // target as WM_CHAR.
    Pump(app, dialogs);
}

void Click(HWND window, POINT point, App* app)
{
    // The pointer is moved to the same point in screen coordinates so code that asks where the
    // cursor is agrees with the posted messages, which carry client coordinates.
    POINT screen = point;
    ::ClientToScreen(window, &screen);
    ::SetCursorPos(screen.x, screen.y);
    const LPARAM where = MAKELPARAM(point.x, point.y);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    ::PostMessageW(window, WM_LBUTTONUP, 0, where);
    Pump(app);
}

std::wstring TextOf(HWND window)
{
    // One more than the length leaves room for the terminator; the resize then cuts to the count
    // actually copied, so an empty window gives an empty string.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool Above(HWND a, HWND b)
{
    // Walks down the z-order from a among its siblings; finding b there means a is above it, and a
    // window is never above itself.
    for (HWND sibling = ::GetWindow(a, GW_HWNDNEXT); sibling != nullptr;
         sibling = ::GetWindow(sibling, GW_HWNDNEXT))
        if (sibling == b)
            return true;
    return false;
}

RECT PlaceOf(HWND control)
{
    // GetWindowRect gives screen coordinates; the two corners are mapped as a pair of POINTs into
    // the parent's client area.
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

LOGFONTW FontOf(HWND control)
{
    LOGFONTW font{};
    // WM_GETFONT returns null for a control on the system font; GetObjectW then fills nothing and
    // the zeroed LOGFONTW comes back, which ExpectDesign reads as no font.
    const auto handle = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    ::GetObjectW(handle, sizeof font, &font);
    return font;
}

void ExpectDesign(HWND window, const core::design::Window& design, std::span<const ControlKind> kinds,
                  UINT dpi)
{
    const int dots = static_cast<int>(dpi);
    // Design positions and sizes are in twips, converted at the given dpi.
    const auto pixels = [dots](int twips) { return core::design::TwipsToPixels(twips, dots); };
    for (const ControlKind& kind : kinds) {
        const core::design::Control* control = design.Find(kind.name);
        // A failing ASSERT returns from ExpectDesign only, so the kinds after it go unchecked.
        ASSERT_NE(control, nullptr) << kind.name;
        const HWND handle = ::GetDlgItem(window, kind.id);
        ASSERT_NE(handle, nullptr) << kind.name;
        const RECT place = PlaceOf(handle);
        EXPECT_EQ(place.left, pixels(control->x)) << kind.name;
        EXPECT_EQ(place.top, pixels(control->y)) << kind.name;
        EXPECT_EQ(place.right - place.left, pixels(control->width)) << kind.name;
        EXPECT_EQ(place.bottom - place.top, pixels(control->height)) << kind.name;
        const LOGFONTW font = FontOf(handle);
        const bool hasFont = control->points > 0;
        EXPECT_EQ(std::wstring(font.lfFaceName), hasFont ? L"Arial" : L"") << kind.name;
        // A negative lfHeight is a character height rather than a cell height, which is how the
        // expected pixel size is compared.
        EXPECT_EQ(font.lfHeight, hasFont ? -core::design::FontPixels(control->points, dots) : 0) << kind.name;
        // Bold is checked as a threshold, so any weight from FW_BOLD up counts.
        EXPECT_EQ(font.lfWeight >= FW_BOLD, control->bold) << kind.name;
    }
}

std::wstring ItemText(HWND tree, HTREEITEM item)
{
    // The zeroed buffer leaves an empty string when the item cannot be read; longer texts are cut
    // to MAX_PATH minus one characters.
    wchar_t text[MAX_PATH] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = MAX_PATH;
    TreeView_GetItem(tree, &data);
    return text;
}

std::vector<std::wstring> ItemTexts(HWND tree, HTREEITEM parent)
{
    std::vector<std::wstring> texts;
    // Only direct children are read, in the tree's order.
    for (HTREEITEM item = TreeView_GetChild(tree, parent); item != nullptr;
         item = TreeView_GetNextSibling(tree, item))
        texts.push_back(ItemText(tree, item));
    return texts;
}

HTREEITEM ItemNamed(HWND tree, HTREEITEM parent, const std::wstring& name)
{
    // Returns the first child whose text matches exactly, or nullptr.
    for (HTREEITEM item = TreeView_GetChild(tree, parent); item != nullptr;
         item = TreeView_GetNextSibling(tree, item))
        if (ItemText(tree, item) == name)
            return item;
    return nullptr;
}

namespace {

// Carries the owner into the enumeration and the tooltip window found back out.
struct TipSearch
{
    HWND owner;
    HWND tooltips;
};

BOOL CALLBACK FindTooltips(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<TipSearch*>(data);
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    // Tooltip windows are top-level windows owned by the window whose tools they show, so
    // enumerating the thread's windows finds them.
    if (std::wstring(name) == TOOLTIPS_CLASSW && ::GetWindow(window, GW_OWNER) == search->owner) {
        search->tooltips = window;
        // FALSE stops the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

} // namespace

std::wstring TipOf(HWND owner, HWND control)
{
    TipSearch search{owner, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindTooltips, reinterpret_cast<LPARAM>(&search));
    // With no tooltip window owned by owner the text is empty.
    if (search.tooltips == nullptr)
        return {};
    wchar_t text[512] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = owner;
    // The tool is looked up by owner and control handle, which finds only tools registered with
    // the control's handle as their id.
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    ::SendMessageW(search.tooltips, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
    return text;
}

} // namespace bolthold::ui::win32::testing

// Common controls 6 (the manifest asks for them) must be registered before any window test.
int main(int argc, char** argv)
{
    // ICC_BAR_CLASSES covers the tooltip class among others.
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
