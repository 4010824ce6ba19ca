#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <bolthold/core/FolderLock.h>
#include <bolthold/core/Services.h>

#include "FolderTree.h"
#include "Layout.h"
#include "Window.h"

namespace bolthold::ui::win32 {

// The main window: the File menu with the password reset, the drive list and folder tree that
// choose a folder, and Lock, Unlock and Show Locked Folder, each one call into the core.
class Form1 final : public Window
{
public:
    struct Events
    {
        // The user agreed to replace the password.
        std::function<void()> resetConfirmed;
        // The window was closed (its close box, or the reset).
        std::function<void()> unloaded;
    };

    Form1(const core::Services& services, Events events);
    ~Form1() override;

    // Shows the window, centred, with the folder tree ready for the keyboard.
    void Show();

    // The folder chosen, as a full path (the drive's root until one is chosen).
    const std::filesystem::path& FolderListPath() const { return dirPath_; }
    // The root of the drive the drive list shows.
    std::filesystem::path CurrentDrive() const;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void AddControls();
    void Layout(UINT dpi) override;
    void FillDriveList();
    int DriveIndex(const std::filesystem::path& root) const;
    std::filesystem::path DriveRootOf(const std::filesystem::path& path) const;
    // Points the folder tree at a drive; false when the drive cannot be read (not ready).
    bool ShowDrive(const std::filesystem::path& root);
    // Makes path the chosen folder and shows its name.
    void SetPath(const std::filesystem::path& path);
    void ShowChosenName();
    void Choose(HTREEITEM item);

    void CreaSecPass_Click();
    void Drive1Changed(int index);
    void Dir1Clicked();
    void Image2Clicked();
    void Finish(const core::CommandResult& result);
    void OnEnterKey();
    LRESULT OnNotify(const NMHDR& header);

    HWND Control(int id) const { return ::GetDlgItem(Handle(), id); }

    const core::Services& services_;
    Events events_;
    core::FolderLock lock_;
    std::unique_ptr<FolderTree> tree_;
    std::vector<std::filesystem::path> driveRoots_;
    std::filesystem::path dirPath_;
    Fonts fonts_;
    HWND tooltips_ = nullptr;
    HBITMAP banner_ = nullptr;
    HWND focus_ = nullptr;
};

} // namespace bolthold::ui::win32
