#include "Form1.h"

#include <windowsx.h>

#include <bolthold/core/DriveCheck.h>
#include <bolthold/core/FolderNames.h>
#include <bolthold/core/Texts.h>
#include <bolthold/platform/win32/Text.h>

#include "Ids.h"
#include "resource.h"

#include <array>
#include <exception>

namespace fs = std::filesystem;

namespace bolthold::ui::win32 {
namespace {

using platform::win32::Narrow;
using platform::win32::Wide;

constexpr int ClientWidth = 8460;
constexpr int ClientHeight = 4905;

constexpr std::array<Place, 8> Places{{
    {main::Drive1, 120, 0, 3015, 360, 8.25},
    {main::Dir1, 120, 480, 3015, 2970, 8.25},
    {main::Label1, 120, 3600, 3015, 255, 8.25},
    {main::Text1, 120, 3840, 3015, 405, 8.25},
    {main::Protect, 3240, 0, 5175, 2415, 13.5},
    {main::Unprotect, 3240, 2520, 5175, 1095, 13.5},
    {main::Command5, 3240, 3720, 2655, 495, 8.25},
    {main::Image2, 120, 4320, 8295, 450, 0}, // a picture: no font
}};

std::wstring TextOf(HWND control)
{
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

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
    : services_(services), events_(std::move(events)),
      lock_(services.settings, services.fileSystem, services.drives, services.messages)
{
    Register(MainClass, ::GetSysColorBrush(COLOR_MENU));
    const HMENU file = ::CreatePopupMenu();
    ::AppendMenuW(file, MF_STRING, main::CreaSecPass, Wide(core::texts::ResetCommand).c_str());
    const HMENU menu = ::CreateMenu();
    ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), Wide(core::texts::FileMenu).c_str());
    if (!Create(MainClass, Wide(core::texts::MainCaption(services_.productPage)),
                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, WS_EX_APPWINDOW,
                menu)) {
        ::DestroyMenu(menu);
        return;
    }
    AddControls();
    LabelsToBack(Handle(), {main::Label1});
    Layout(Dpi());
    FillDriveList();

    // The folder tree starts at the working directory, on its drive; nothing is chosen yet, so the
    // text box stays empty.
    const fs::path workDir = core::Places::Current(services_.environment).work;
    fs::path start = DriveRootOf(workDir);
    if (DriveIndex(start) < 0)
        start = core::Clean(services_.drives.SystemDrive());
    ComboBox_SetCurSel(Control(main::Drive1), DriveIndex(start));
    if (ShowDrive(start)) {
        dirPath_ = start;
        if (const HTREEITEM item = tree_->Reveal(workDir)) {
            tree_->Highlight(item);
            dirPath_ = tree_->PathOf(item);
        }
    }
    // The folder tree is where the user starts.
    focus_ = Control(main::Dir1);
}

Form1::~Form1()
{
    Destroy();
    if (banner_ != nullptr)
        ::DeleteObject(banner_);
}

void Form1::AddControls()
{
    // Created in tab order.
    AddControl(WC_COMBOBOXW, L"", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, main::Drive1);
    const HWND tree = AddControl(WC_TREEVIEWW, L"",
                                 WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                     TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP,
                                 WS_EX_CLIENTEDGE, main::Dir1);
    tree_ = std::make_unique<FolderTree>(tree);
    AddControl(L"STATIC", Wide(core::texts::ChosenFolderLabel), WS_VISIBLE | SS_NOPREFIX, 0, main::Label1);
    AddControl(L"EDIT", L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, main::Text1);
    AddControl(L"BUTTON", Wide(core::texts::LockButton), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
               main::Protect);
    AddControl(L"BUTTON", Wide(core::texts::UnlockButton), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
               main::Unprotect);
    AddControl(L"BUTTON", Wide(core::texts::ShowButton), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
               main::Command5);
    const HWND image =
        AddControl(L"STATIC", L"", WS_VISIBLE | SS_BITMAP | SS_NOTIFY | SS_REALSIZECONTROL, 0, main::Image2);
    banner_ = static_cast<HBITMAP>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(BOLTHOLD_BANNER), IMAGE_BITMAP, 0, 0, 0));
    ::SendMessageW(image, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(banner_));

    tooltips_ = ::CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    AddTip(tooltips_, Handle(), tree, core::texts::FolderListTip);
    AddTip(tooltips_, Handle(), Control(main::Text1), core::texts::ChosenFolderTip);
    AddTip(tooltips_, Handle(), Control(main::Protect), core::texts::LockTip);
    AddTip(tooltips_, Handle(), Control(main::Unprotect), core::texts::UnlockTip);
}

void Form1::Layout(UINT dpi)
{
    PlaceControls(Handle(), Places, fonts_, dpi);
    // A drop-down list's height is its list's: the box itself is sized by its selection field.
    // Corrected from what the box measures, as systems read the field's height back differently.
    const HWND drives = Control(main::Drive1);
    const int wanted = TwipsToPixels(Places[0].height, dpi);
    auto field = static_cast<int>(::SendMessageW(drives, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int attempt = 0; attempt < 3; ++attempt) {
        RECT box{};
        ::GetWindowRect(drives, &box);
        const int off = wanted - (box.bottom - box.top);
        if (off == 0 || field + off <= 0)
            break;
        field += off;
        ::SendMessageW(drives, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
    ::SetWindowPos(drives, nullptr, 0, 0, TwipsToPixels(Places[0].width, dpi), wanted * 10,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form1::Show()
{
    if (Handle() == nullptr)
        return;
    SizeAndCentre(Handle(), ClientWidth, ClientHeight, Dpi());
    ::ShowWindow(Handle(), SW_SHOW);
    ::SetForegroundWindow(Handle());
    ::SetFocus(focus_);
}

fs::path Form1::CurrentDrive() const
{
    const int index = ComboBox_GetCurSel(Control(main::Drive1));
    return index >= 0 && static_cast<std::size_t>(index) < driveRoots_.size()
               ? driveRoots_[static_cast<std::size_t>(index)]
               : fs::path();
}

void Form1::FillDriveList()
{
    const HWND list = Control(main::Drive1);
    ComboBox_ResetContent(list);
    driveRoots_.clear();
    try {
        for (const auto& drive : services_.drives.List()) {
            ComboBox_AddString(list, Wide(drive.DisplayName()).c_str());
            driveRoots_.push_back(core::Clean(drive.root));
        }
    } catch (const std::exception&) {
    }
    // The drive check falls back to the system drive, so it must be there to fall back to.
    const fs::path system = core::Clean(services_.drives.SystemDrive());
    if (DriveIndex(system) < 0) {
        ComboBox_InsertString(list, 0, system.c_str());
        driveRoots_.insert(driveRoots_.begin(), system);
    }
}

int Form1::DriveIndex(const fs::path& root) const
{
    for (std::size_t i = 0; i < driveRoots_.size(); ++i)
        if (!root.empty() && core::IsSameOrInside(root, driveRoots_[i]) &&
            core::IsSameOrInside(driveRoots_[i], root))
            return static_cast<int>(i);
    return -1;
}

fs::path Form1::DriveRootOf(const fs::path& path) const
{
    try {
        const fs::path root = services_.drives.DriveOf(path);
        return root.empty() ? fs::path() : core::Clean(root);
    } catch (const std::exception&) {
        return {};
    }
}

bool Form1::ShowDrive(const fs::path& root)
{
    const DWORD attributes = root.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(root.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return false;
    tree_->ShowDrive(root);
    return true;
}

void Form1::ShowChosenName()
{
    // A drive's root has no name of its own.
    const bool root = core::IsSameOrInside(tree_->Root(), dirPath_);
    ::SetWindowTextW(Control(main::Text1), root ? L"" : Wide(core::BaseName(dirPath_)).c_str());
}

void Form1::SetPath(const fs::path& path)
{
    if (path == dirPath_)
        return;
    dirPath_ = path;
    tree_->Highlight(tree_->Reveal(path));
    ShowChosenName();
}

void Form1::Choose(HTREEITEM item)
{
    if (item == nullptr)
        return;
    const fs::path path = tree_->PathOf(item);
    if (path == dirPath_)
        return;
    dirPath_ = path;
    ShowChosenName();
}

void Form1::CreaSecPass_Click()
{
    if (services_.messages.Show(core::texts::ResetQuestion(), core::Icon::Information,
                                core::Buttons::YesNo) != core::Answer::Yes)
        return;
    if (events_.resetConfirmed)
        events_.resetConfirmed();
}

void Form1::Drive1Changed(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= driveRoots_.size())
        return;
    const fs::path root = driveRoots_[static_cast<std::size_t>(index)];
    core::DriveVerdict verdict = core::DriveVerdict::NotRecognised;
    try {
        // The folder tree goes to the drive; a drive that cannot be read is not ready.
        if (ShowDrive(root)) {
            const fs::path keep = DriveRootOf(dirPath_) == root ? dirPath_ : root;
            if (keep == dirPath_)
                tree_->Highlight(tree_->Reveal(keep));
            else
                SetPath(keep);
            verdict = core::CheckDrive(services_.drives, dirPath_);
        }
    } catch (const std::exception&) {
        verdict = core::DriveVerdict::NotRecognised;
    }
    if (const auto notice = core::DriveNotice(verdict)) {
        services_.messages.Tell(notice);
        // Back to the system drive, which is checked in turn; choosing the drive the list already
        // shows changes nothing.
        const int system = DriveIndex(core::Clean(services_.drives.SystemDrive()));
        if (system != index) {
            ComboBox_SetCurSel(Control(main::Drive1), system);
            Drive1Changed(system);
        }
    }
}

void Form1::Dir1Clicked()
{
    // Only a click on a folder's name or picture chooses it, not one on its button or beside it.
    const DWORD where = ::GetMessagePos();
    TVHITTESTINFO hit{};
    hit.pt = {static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
    ::ScreenToClient(Control(main::Dir1), &hit.pt);
    const HTREEITEM item = TreeView_HitTest(Control(main::Dir1), &hit);
    if (item != nullptr && (hit.flags & TVHT_ONITEM) != 0 && item == tree_->Highlighted())
        Choose(item);
}

void Form1::Image2Clicked()
{
    const std::string& page = services_.productPage;
    if (!services_.browser.Open(page))
        services_.messages.Show(core::texts::Fill(core::texts::BrowserFailed, {page}),
                                core::Icon::Exclamation);
}

void Form1::Finish(const core::CommandResult& result)
{
    if (result.foldersMoved)
        tree_->Refresh(dirPath_);
    services_.messages.Tell(result.notice);
}

void Form1::OnEnterKey()
{
    // Enter chooses the highlighted folder, and presses the button that has the focus.
    const HWND focus = ::GetFocus();
    if (focus == Control(main::Dir1))
        Choose(tree_->Highlighted());
    else if (focus == Control(main::Protect) || focus == Control(main::Unprotect) ||
             focus == Control(main::Command5))
        ::SendMessageW(focus, BM_CLICK, 0, 0);
}

LRESULT Form1::OnNotify(const NMHDR& header)
{
    if (header.idFrom != static_cast<UINT_PTR>(main::Dir1))
        return 0;
    switch (header.code) {
    case TVN_ITEMEXPANDINGW:
        tree_->OnExpanding(reinterpret_cast<const NMTREEVIEWW&>(header));
        return FALSE;
    case TVN_GETDISPINFOW:
        tree_->OnGetDispInfo(const_cast<NMTVDISPINFOW&>(reinterpret_cast<const NMTVDISPINFOW&>(header)));
        return 0;
    case TVN_SELCHANGEDW: {
        // A click chooses the folder; the arrow keys only move the highlight, Enter chooses.
        const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
        if (change.action == TVC_BYMOUSE)
            Choose(change.itemNew.hItem);
        return 0;
    }
    case NM_CLICK:
        Dir1Clicked();
        return 0;
    default:
        return 0;
    }
}

LRESULT Form1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == IDOK && code == BN_CLICKED)
            OnEnterKey();
        else if (id == main::CreaSecPass && code == 0)
            CreaSecPass_Click();
        else if (id == main::Drive1 && code == CBN_SELCHANGE)
            Drive1Changed(ComboBox_GetCurSel(Control(main::Drive1)));
        else if (id == main::Image2 && code == STN_CLICKED)
            Image2Clicked();
        else if (id == main::Protect && code == BN_CLICKED)
            Finish(lock_.Lock(dirPath_, Narrow(TextOf(Control(main::Text1))),
                              core::Places::Current(services_.environment)));
        else if (id == main::Unprotect && code == BN_CLICKED)
            Finish(lock_.Unlock(core::Places::Current(services_.environment)));
        else if (id == main::Command5 && code == BN_CLICKED)
            Finish(lock_.Show());
        return 0;
    }
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // The label and the buttons' corners stand on the window's menu colour.
        ::SetBkColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(COLOR_MENU));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_MENU));
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = ::GetFocus();
            if (focus != nullptr && ::IsChild(Handle(), focus))
                focus_ = focus;
        } else if (focus_ != nullptr) {
            ::SetFocus(focus_);
        }
        return 0;
    case WM_CLOSE:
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
