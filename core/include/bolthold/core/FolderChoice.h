// The main window's working controls, the same for every frontend: the drive list and its check, the
// folder list and the chosen-folder box, and the commands Lock, Unlock, Show Locked Folder and the
// instructions banner. The window implements FolderView with its toolkit and reports what the user
// does; this class decides and tells the window what to show.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <bolthold/core/FolderLock.h>
#include <bolthold/core/Services.h>

namespace bolthold::core {

// One line of the drive list: the drive's root, and what the list shows for it.
struct DriveEntry
{
    std::filesystem::path root;
    std::string name;
};

// The controls as FolderChoice drives them. Nothing done through this interface is reported back as
// the user's act.
class FolderView
{
public:
    virtual ~FolderView() = default;
    // Fills the drive list.
    virtual void ListDrives(const std::vector<DriveEntry>& drives) = 0;
    // Shows this entry as the drive list's drive.
    virtual void SelectDrive(std::size_t index) = 0;
    // Points the folder list at a drive's root, every branch closed and nothing highlighted; false,
    // the list unchanged, when the drive cannot be read (it is not ready).
    virtual bool ShowDrive(const std::filesystem::path& root) = 0;
    // Highlights a folder of the shown drive, opening the branches above it and bringing it into
    // view; false when the list does not show it. For the drive's root: nothing highlighted.
    virtual bool Highlight(const std::filesystem::path& folder) = 0;
    // The same for the start folder. A list that reads its folders in the background may bring it
    // into view later, once its neighbours are read.
    virtual bool HighlightStart(const std::filesystem::path& folder) { return Highlight(folder); }
    // The chosen-folder box.
    virtual void ShowChosenText(const std::string& text) = 0;
    // Lock or Unlock moved folders under the list. chosenMoved: the chosen folder itself went (Lock).
    // A list that watches the disk has only to let go of that folder's row; one that does not reads
    // the folders afresh, keeping its open branches and scrolling, and highlights chosen if it is
    // still there.
    virtual void FoldersMoved(const std::filesystem::path& chosen, bool chosenMoved) = 0;
};

class FolderChoice
{
public:
    FolderChoice(const Services& services, FolderView& view);

    // Fills the drive list and shows the working directory's drive (the system drive when it is on
    // none of the list), the working directory highlighted but not chosen: the box stays empty.
    void Start();

    // The user chose entry index of the drive list. Only a local fixed disk is kept; any other drive
    // is told and leads back to the system drive.
    void DriveChosen(std::size_t index);
    // The user moved the folder list's highlight (a click, the arrow keys, a typed name): the
    // highlighted folder is the chosen one.
    void FolderHighlighted(const std::filesystem::path& folder);
    // A click or Enter on the highlighted folder: chooses it, the start folder too.
    void FolderActivated(const std::filesystem::path& folder);

    // The buttons. boxText: the chosen-folder box as it reads now (the user may type into it).
    void Lock(std::string_view boxText);
    void Unlock();
    void ShowLocked();
    // The banner: the instructions in the web browser, or where to find them.
    void OpenInstructions();

    // The folder list's path: the chosen folder; until one is chosen, the start folder or the drive's
    // root. What Lock locks.
    const std::filesystem::path& Chosen() const { return chosen_; }
    // The chosen-folder box's text for it: the base name, empty at a drive's root.
    std::string ChosenText() const;
    // The drive the folder list shows; empty when none could be read.
    const std::filesystem::path& ShownDrive() const { return shown_; }
    // The drive list as listed, and its current entry's root.
    const std::vector<DriveEntry>& DriveList() const { return drives_; }
    std::filesystem::path CurrentDrive() const;

private:
    void FillDriveList();
    std::optional<std::size_t> IndexOf(const std::filesystem::path& root) const;
    std::filesystem::path DriveRootOf(const std::filesystem::path& path) const;
    std::filesystem::path SystemDrive() const;
    // Makes folder the chosen one: highlighted when highlight is set, its name in the box.
    void Choose(const std::filesystem::path& folder, bool highlight);

    Services services_;
    FolderView& view_;
    FolderLock lock_;
    std::vector<DriveEntry> drives_;
    std::size_t current_ = 0;
    std::filesystem::path shown_;
    std::filesystem::path chosen_;
    // The start folder is highlighted but nothing was chosen yet.
    bool startOnly_ = false;
};

} // namespace bolthold::core
