#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <bolthold/core/FolderChoice.h>
#include <bolthold/core/Services.h>

#include "FolderTree.h"
#include "Layout.h"
#include "Window.h"

namespace bolthold::ui::win32 {

// The main window: the File menu with the password reset, the drive list and folder tree that
// choose a folder, and Lock, Unlock and Show Locked Folder. What they do is the core's folder
// choice; this window shows it with Win32 controls, the tree read one level at a time.
class Form1 final : public Window, private core::FolderView
{
public:
    struct Events
    {
        // The menu's "Change / Create Secure Password".
        std::function<void()> resetRequested;
        // The window was closed (its close box, or the reset).
        std::function<void()> unloaded;
    };

    Form1(const core::Services& services, Events events);
    ~Form1() override;

    // Shows the window, centred, with the folder tree ready for the keyboard.
    void Show();

    // The folder chosen, as a full path (until one is chosen, the start folder or the drive's root).
    const std::filesystem::path& FolderListPath() const { return choice_.Chosen(); }
    // The root of the drive the drive list shows.
    std::filesystem::path CurrentDrive() const { return choice_.CurrentDrive(); }

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void AddControls();
    void Layout(UINT dpi) override;

    // The controls as the folder choice drives them.
    void ListDrives(const std::vector<core::DriveEntry>& drives) override;
    void SelectDrive(std::size_t index) override;
    bool ShowDrive(const std::filesystem::path& root) override;
    bool Highlight(const std::filesystem::path& folder) override;
    void ShowChosenText(const std::string& text) override;
    void FoldersMoved(const std::filesystem::path& chosen, bool chosenMoved) override;

    void OnCommand(int id, int code);
    void Dir1Clicked();
    void OnEnterKey();
    LRESULT OnNotify(const NMHDR& header);

    HWND Control(int id) const { return ::GetDlgItem(Handle(), id); }

    Events events_;
    std::unique_ptr<FolderTree> tree_;
    Fonts fonts_;
    HWND tooltips_ = nullptr;
    HBITMAP banner_ = nullptr;
    HWND focus_ = nullptr;
    core::FolderChoice choice_;
};

} // namespace bolthold::ui::win32
