/*
 * Builds the main window's Win32 controls from the core design table and joins them to
 * core::FolderChoice. The choice drives the window back through the FolderView overrides: filling
 * the drive list, showing a drive, highlighting a folder and setting the chosen text. In the other
 * direction, the window's messages turn clicks, Enter, selection changes and commands into calls
 * on the choice. The tree's notifications are passed on to FolderTree. The controls are made and
 * laid out before choice_.Start runs, and WM_DESTROY reports the window's end through
 * events_.unloaded.
 */
#include "Form1.h"

#include <windowsx.h>

#include <bolthold/core/Texts.h>
#include <bolthold/platform/win32/Text.h>

#include "Ids.h"
#include "resource.h"

namespace fs = std::filesystem;

namespace bolthold::ui::win32 {
namespace {

using platform::win32::Narrow;
using platform::win32::Wide;

// Sizes the buffer from the text length plus one for the terminator, then trims it to the count
// GetWindowTextW copied, so no trailing nulls remain.
std::wstring TextOf(HWND control)
{
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// TTF_IDISHWND makes uId the control's handle, and TTF_SUBCLASS lets the tooltip watch that
// control's mouse messages itself.
void AddTip(HWND tooltips, HWND owner, HWND control, std::string_view text)
{
    std::wstring wide = Wide(text);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = wide.data();
    ::SendMessageW(tooltips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

} // namespace

Form1::Form1(const core::Services& services, Events events)
    : events_(std::move(events)), choice_(services, *this)
{
    Register(MainClass, ::GetSysColorBrush(COLOR_MENU));
    const HMENU file = ::CreatePopupMenu();
    ::AppendMenuW(file, MF_STRING, main::CreaSecPass, Wide(core::texts::ResetCommand).c_str());
    const HMENU menu = ::CreateMenu();
    ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), Wide(core::texts::FileMenu).c_str());
    // Once the window exists the menu belongs to it; it is destroyed here only when creation
    // failed.
    if (!Create(MainClass, Wide(core::texts::MainCaption(services.productPage)),
                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, WS_EX_APPWINDOW,
                menu)) {
        ::DestroyMenu(menu);
        // With no window nothing else is built, and Show later sees a null handle and does
        // nothing.
        return;
    }
    AddControls();
    // Label1 goes behind its siblings, so controls overlapping it paint over it.
    LabelsToBack(Handle(), {main::Label1});
    // Controls get their sizes and fonts at the window's DPI before the choice first fills them.
    Layout(Dpi());
    choice_.Start();
    // The folder tree is where the user starts.
    focus_ = Control(main::Dir1);
}

Form1::~Form1()
{
    // The window is destroyed first, while its handlers can still use the members; the banner is
    // freed only after the static control showing it is gone.
    Destroy();
    if (banner_ != nullptr)
        ::DeleteObject(banner_);
}

void Form1::AddControls()
{
    win32::AddControls(Handle(), core::design::Main, main::Controls);
    tree_ = std::make_unique<FolderTree>(Control(main::Dir1));
    banner_ = static_cast<HBITMAP>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(BOLTHOLD_BANNER), IMAGE_BITMAP, 0, 0, 0));
    ::SendMessageW(Control(main::Image2), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(banner_));

    tooltips_ = ::CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // Only controls whose design entry has a non-empty tip get a tooltip.
    for (const ControlKind& kind : main::Controls)
        if (const core::design::Control* control = core::design::Main.Find(kind.name);
            control != nullptr && !control->tip.empty())
            AddTip(tooltips_, Handle(), Control(kind.id), control->tip);
}

void Form1::Layout(UINT dpi)
{
    PlaceControls(Handle(), core::design::Main, main::Controls, fonts_, dpi);
    // A drop-down list's height is its list's: the box itself is sized by its selection field.
    // Corrected from what the box measures, as systems read the field's height back differently.
    const HWND drives = Control(main::Drive1);
    const core::design::Control& place = *core::design::Main.Find("Drive1");
    const int wanted = Pixels(place.height, dpi);
    auto field = static_cast<int>(::SendMessageW(drives, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    // Up to three rounds, each moving the field height by how far the box is off. For example,
    // wanted 21, box 24 and field 18 give off -3 and a new field of 15. The loop stops when the
    // box matches or a step would make the field zero or less.
    for (int attempt = 0; attempt < 3; ++attempt) {
        RECT box{};
        ::GetWindowRect(drives, &box);
        const int off = wanted - (box.bottom - box.top);
        if (off == 0 || field + off <= 0)
            break;
        field += off;
        ::SendMessageW(drives, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
    ::SetWindowPos(drives, nullptr, 0, 0, Pixels(place.width, dpi), wanted * 10,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form1::Show()
{
    if (Handle() == nullptr)
        return;
    // Sizing runs on every Show, so it follows the current DPI; focus returns to the control that
    // last had it, the tree at first.
    SizeAndCentre(Handle(), core::design::Main, Dpi());
    ::ShowWindow(Handle(), SW_SHOW);
    ::SetForegroundWindow(Handle());
    ::SetFocus(focus_);
}

void Form1::ListDrives(const std::vector<core::DriveEntry>& drives)
{
    const HWND list = Control(main::Drive1);
    ComboBox_ResetContent(list);
    for (const core::DriveEntry& drive : drives)
        ComboBox_AddString(list, Wide(drive.name).c_str());
}

void Form1::SelectDrive(std::size_t index)
{
    ComboBox_SetCurSel(Control(main::Drive1), static_cast<int>(index));
}

bool Form1::ShowDrive(const fs::path& root)
{
    // An empty root, one whose attributes can't be read, or one that is not a directory gives
    // false and leaves the tree as it was.
    const DWORD attributes = root.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(root.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return false;
    tree_->ShowDrive(root);
    return true;
}

bool Form1::Highlight(const fs::path& folder)
{
    // Reveal opens branches down to folder; a folder not in the tree clears the highlight and
    // gives false.
    const HTREEITEM item = tree_->Reveal(folder);
    tree_->Highlight(item);
    return item != nullptr;
}

void Form1::ShowChosenText(const std::string& text)
{
    ::SetWindowTextW(Control(main::Text1), Wide(text).c_str());
}

void Form1::FoldersMoved(const fs::path& chosen, bool)
{
    // The tree does not watch the disk: it reads the folders afresh.
    tree_->Refresh(chosen);
}

void Form1::Dir1Clicked()
{
    // Only a click on a folder's name or picture chooses it, not one on its button or beside it.
    const DWORD where = ::GetMessagePos();
    TVHITTESTINFO hit{};
    // GetMessagePos packs the screen x and y into its low and high words; the short casts keep
    // coordinates negative on monitors left of or above the primary.
    hit.pt = {static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
    ::ScreenToClient(Control(main::Dir1), &hit.pt);
    const HTREEITEM item = TreeView_HitTest(Control(main::Dir1), &hit);
    // The hit item must already be the highlighted one, so a click activates only what the
    // highlight shows.
    if (item != nullptr && (hit.flags & TVHT_ONITEM) != 0 && item == tree_->Highlighted())
        choice_.FolderActivated(tree_->PathOf(item));
}

void Form1::OnEnterKey()
{
    // Enter chooses the highlighted folder, and presses the button that has the focus.
    const HWND focus = ::GetFocus();
    if (focus == Control(main::Dir1)) {
        if (const HTREEITEM item = tree_->Highlighted())
            choice_.FolderActivated(tree_->PathOf(item));
    } else if (focus == Control(main::Protect) || focus == Control(main::Unprotect) ||
               focus == Control(main::Command5)) {
        ::SendMessageW(focus, BM_CLICK, 0, 0);
    }
}

LRESULT Form1::OnNotify(const NMHDR& header)
{
    if (header.idFrom != static_cast<UINT_PTR>(main::Dir1))
        return 0;
    switch (header.code) {
    case TVN_ITEMEXPANDINGW:
        // FALSE lets the branch open, now that its children have been read.
        tree_->OnExpanding(reinterpret_cast<const NMTREEVIEWW&>(header));
        return FALSE;
    case TVN_GETDISPINFOW:
        // GETDISPINFO's answer is written into the notification itself, so the const header is
        // cast to writable.
        tree_->OnGetDispInfo(const_cast<NMTVDISPINFOW&>(reinterpret_cast<const NMTVDISPINFOW&>(header)));
        return 0;
    // Selections FolderTree makes itself, through Highlight, Reveal or a rebuild, arrive while
    // Quiet() is true and are ignored.
    case TVN_SELCHANGEDW:
        // The user moved the highlight (a click, the arrow keys, a typed name): it is the choice.
        if (!tree_->Quiet())
            choice_.FolderHighlighted(
                tree_->PathOf(reinterpret_cast<const NMTREEVIEWW&>(header).itemNew.hItem));
        return 0;
    case NM_CLICK:
        Dir1Clicked();
        return 0;
    default:
        return 0;
    }
}

// A menu command arrives with code 0, which tells the reset item apart from control notifications.
void Form1::OnCommand(int id, int code)
{
    if (id == IDOK && code == BN_CLICKED)
        OnEnterKey();
    else if (id == main::CreaSecPass && code == 0 && events_.resetRequested)
        events_.resetRequested();
    else if (id == main::Drive1 && code == CBN_SELCHANGE) {
        // CB_ERR (-1) means nothing is selected, and the change is ignored.
        if (const int index = ComboBox_GetCurSel(Control(main::Drive1)); index >= 0)
            choice_.DriveChosen(static_cast<std::size_t>(index));
    } else if (id == main::Image2 && code == STN_CLICKED)
        choice_.OpenInstructions();
    else if (id == main::Protect && code == BN_CLICKED)
        choice_.Lock(Narrow(TextOf(Control(main::Text1))));
    else if (id == main::Unprotect && code == BN_CLICKED)
        choice_.Unlock();
    else if (id == main::Command5 && code == BN_CLICKED)
        choice_.ShowLocked();
}

LRESULT Form1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // The label and the buttons' corners stand on the window's menu colour.
        ::SetBkColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(COLOR_MENU));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_MENU));
    case WM_ACTIVATE:
        // On deactivation the window remembers which of its own children had the focus, so
        // reactivation gives it back; a focus outside the window is not kept.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = ::GetFocus();
            if (focus != nullptr && ::IsChild(Handle(), focus))
                focus_ = focus;
        } else if (focus_ != nullptr) {
            ::SetFocus(focus_);
        }
        return 0;
    case WM_CLOSE:
        // The window is destroyed at once, and the unloaded event then fires from WM_DESTROY.
        Destroy();
        return 0;
    case WM_DESTROY:
        if (events_.unloaded)
            events_.unloaded();
        return 0;
    case WM_DPICHANGED:
        FollowDpiChange(wParam, lParam);
        return 0;
    default:
        return Default(message, wParam, lParam);
    }
}

} // namespace bolthold::ui::win32
