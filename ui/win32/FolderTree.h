// The folder tree view of one drive, read one level at a time as branches open.
#pragma once

#include <bolthold/platform/win32/Windows.h>

#include <commctrl.h>

#include <filesystem>
#include <string>

namespace bolthold::ui::win32 {

class FolderTree
{
public:
    explicit FolderTree(HWND tree) : tree_(tree) {}

    // Shows the folders of a drive's root, all branches closed.
    void ShowDrive(const std::filesystem::path& root);
    const std::filesystem::path& Root() const { return root_; }

    // The folder an item stands for.
    std::filesystem::path PathOf(HTREEITEM item) const;
    // The item of a folder on the drive, its branches read and opened down to it; nullptr when the
    // tree does not show it (or it is the root, which has no item).
    HTREEITEM Reveal(const std::filesystem::path& folder);
    // Highlights the item and scrolls it into view; a null item: nothing highlighted.
    void Highlight(HTREEITEM item);
    HTREEITEM Highlighted() const;
    // While this class changes the tree itself: a change of the highlight now is not the user's.
    bool Quiet() const { return quiet_ > 0; }

    // Reads the folders afresh, keeping the open branches and the scroll position where they still
    // exist, and highlights the folder given if it is still there.
    void Refresh(const std::filesystem::path& highlight);

    // The tree's notifications that this class answers.
    void OnExpanding(const NMTREEVIEWW& change);
    void OnGetDispInfo(NMTVDISPINFOW& info);

private:
    HTREEITEM Insert(HTREEITEM parent, const std::wstring& name);
    // Reads the subfolders of item (the root for TVI_ROOT) once.
    void Read(HTREEITEM item);
    HTREEITEM ChildNamed(HTREEITEM parent, const std::wstring& name) const;

    HWND tree_;
    std::filesystem::path root_;
    int quiet_ = 0;
};

} // namespace bolthold::ui::win32
