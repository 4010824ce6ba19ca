/*
 * Keeps a Win32 tree view in step with the folders of one drive. Each branch's subfolders are read
 * only when it first opens, and whether a folder has subfolders is asked only when its item is
 * first drawn. An item holds no path: its path is rebuilt from its own label and its ancestors'
 * labels joined onto root_. Reveal walks a path down from the root, reading and opening each
 * branch on the way. Refresh records the open branches and the top item as paths, rebuilds the
 * tree, and restores them through Reveal, all under the quiet count so the tree's own selection
 * changes can be told from the user's.
 */
#include "FolderTree.h"

#include <bolthold/core/FolderNames.h>
#include <bolthold/platform/win32/Folders.h>

#include <vector>

namespace fs = std::filesystem;

namespace bolthold::ui::win32 {
namespace {

// The item's lParam: whether its subfolders have been read.
constexpr LPARAM Read_ = 1;

// Reads the item's label into a MAX_PATH buffer, so a longer label comes back cut short.
std::wstring TextOf(HWND tree, HTREEITEM item)
{
    wchar_t text[MAX_PATH] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = MAX_PATH;
    TreeView_GetItem(tree, &data);
    return text;
}

// Ordinal comparison ignoring case, so "Docs" and "DOCS" name the same folder.
bool SameName(const std::wstring& a, const std::wstring& b)
{
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Paths of the open branches, each before those inside it.
void OpenBranches(HWND tree, const FolderTree& folders, HTREEITEM parent, std::vector<fs::path>& open)
{
    for (HTREEITEM item = TreeView_GetChild(tree, parent); item != nullptr;
         item = TreeView_GetNextSibling(tree, item)) {
        // A collapsed branch is skipped with everything beneath it, even items inside it left
        // expanded, so only branches visibly open are recorded.
        if ((TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0) {
            open.push_back(folders.PathOf(item));
            OpenBranches(tree, folders, item, open);
        }
    }
}

// Counts while this class changes the tree, so that its notifications are not taken for the user's.
class Quietly
{
public:
    explicit Quietly(int& quiet) : quiet_(quiet) { ++quiet_; }
    ~Quietly() { --quiet_; }
    Quietly(const Quietly&) = delete;
    Quietly& operator=(const Quietly&) = delete;

private:
    int& quiet_;
};

// Turns the tree's painting off while it is rebuilt.
class NoRedraw
{
public:
    explicit NoRedraw(HWND window) : window_(window) { ::SendMessageW(window_, WM_SETREDRAW, FALSE, 0); }
    // Painting is turned back on and the whole tree invalidated, since nothing was drawn while it
    // was off.
    ~NoRedraw()
    {
        ::SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(window_, nullptr, TRUE);
    }
    NoRedraw(const NoRedraw&) = delete;
    NoRedraw& operator=(const NoRedraw&) = delete;

private:
    HWND window_;
};

} // namespace

// root_ must be set before Read, which lists root_ for TVI_ROOT; the deletion runs under Quietly
// so any selection changes it causes are not reported as the user's.
void FolderTree::ShowDrive(const fs::path& root)
{
    root_ = core::Clean(root);
    const Quietly quietly(quiet_);
    const NoRedraw quiet(tree_);
    TreeView_DeleteAllItems(tree_);
    Read(TVI_ROOT);
}

fs::path FolderTree::PathOf(HTREEITEM item) const
{
    std::vector<std::wstring> names;
    for (; item != nullptr; item = TreeView_GetParent(tree_, item))
        names.push_back(TextOf(tree_, item));
    fs::path path = root_;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path /= *name;
    return path;
}

HTREEITEM FolderTree::Insert(HTREEITEM parent, const std::wstring& name)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(name.c_str());
    // Whether it has subfolders is asked when the item is first drawn.
    insert.item.cChildren = I_CHILDRENCALLBACK;
    // 0 means the subfolders are not read yet; Read sets the Read_ bit the first time it lists
    // them.
    insert.item.lParam = 0;
    return TreeView_InsertItem(tree_, &insert);
}

// The Read_ bit is set before listing, so a later call from Reveal, Refresh or an expand
// notification adds no duplicate children. TVI_ROOT has no flag, so ShowDrive and Refresh delete
// all items before reading it.
void FolderTree::Read(HTREEITEM item)
{
    const bool root = item == TVI_ROOT;
    if (!root) {
        TVITEMW data{};
        data.mask = TVIF_PARAM;
        data.hItem = item;
        TreeView_GetItem(tree_, &data);
        if ((data.lParam & Read_) != 0)
            return;
        data.lParam |= Read_;
        TreeView_SetItem(tree_, &data);
    }
    const auto names = platform::win32::SubFolders(root ? root_ : PathOf(item));
    for (const std::wstring& name : names)
        Insert(item, name);
    // A folder found empty loses its expand button, whatever the draw-time check answered.
    if (!root && names.empty()) {
        TVITEMW data{};
        data.mask = TVIF_CHILDREN;
        data.hItem = item;
        data.cChildren = 0;
        TreeView_SetItem(tree_, &data);
    }
}

// Scans only parent's direct children and returns the first whose label matches by SameName, else
// nullptr.
HTREEITEM FolderTree::ChildNamed(HTREEITEM parent, const std::wstring& name) const
{
    for (HTREEITEM item = TreeView_GetChild(tree_, parent); item != nullptr;
         item = TreeView_GetNextSibling(tree_, item))
        if (SameName(TextOf(tree_, item), name))
            return item;
    return nullptr;
}

HTREEITEM FolderTree::Reveal(const fs::path& folder)
{
    // A folder that core::IsSameOrInside does not place within root_, or no drive shown yet, gives
    // nullptr without touching the tree.
    if (root_.empty() || !core::IsSameOrInside(folder, root_))
        return nullptr;
    const Quietly quietly(quiet_);
    const fs::path relative = core::Clean(folder).lexically_relative(root_);
    HTREEITEM parent = TVI_ROOT;
    HTREEITEM item = nullptr;
    for (const fs::path& part : relative) {
        if (part.empty() || part == ".")
            continue;
        // Each earlier part's item is read and expanded before its child is looked for, so the
        // child exists. The last item found is not expanded.
        if (item != nullptr) {
            Read(item);
            TreeView_Expand(tree_, item, TVE_EXPAND);
            parent = item;
        }
        item = ChildNamed(parent, part.wstring());
        // A part with no item stops the walk; the branches opened so far stay open.
        if (item == nullptr)
            return nullptr;
    }
    return item;
}

void FolderTree::Highlight(HTREEITEM item)
{
    // Quietly keeps the TVN_SELCHANGED this selection sends from counting as the user's choice.
    const Quietly quietly(quiet_);
    TreeView_SelectItem(tree_, item);
    if (item != nullptr)
        TreeView_EnsureVisible(tree_, item);
}

HTREEITEM FolderTree::Highlighted() const
{
    return TreeView_GetSelection(tree_);
}

void FolderTree::Refresh(const fs::path& highlight)
{
    // Open branches and the top item are recorded as paths because their item handles die with
    // DeleteAllItems.
    std::vector<fs::path> open;
    OpenBranches(tree_, *this, TVI_ROOT, open);
    const HTREEITEM top = TreeView_GetFirstVisible(tree_);
    const fs::path topPath = top != nullptr ? PathOf(top) : fs::path();

    const Quietly quietly(quiet_);
    const NoRedraw quiet(tree_);
    TreeView_DeleteAllItems(tree_);
    Read(TVI_ROOT);
    // Parents come before children in open, so each Reveal finds its ancestors already read; a
    // branch gone from disk is dropped.
    for (const fs::path& branch : open) {
        if (const HTREEITEM item = Reveal(branch)) {
            Read(item);
            TreeView_Expand(tree_, item, TVE_EXPAND);
        }
    }
    // Highlighting scrolls: it comes before the scroll position is put back.
    if (const HTREEITEM item = Reveal(highlight))
        TreeView_SelectItem(tree_, item);
    // The same folder at the top, or the nearest one above it that is still there.
    for (fs::path folder = topPath; !folder.empty() && folder != root_; folder = folder.parent_path()) {
        if (const HTREEITEM item = Reveal(folder)) {
            // TVGN_FIRSTVISIBLE scrolls so this item stands at the top.
            TreeView_Select(tree_, item, TVGN_FIRSTVISIBLE);
            break;
        }
        // Stops at a path's own root, where parent_path no longer shortens it, so a top path
        // outside root_ cannot loop forever.
        if (folder == folder.parent_path())
            break;
    }
}

void FolderTree::OnExpanding(const NMTREEVIEWW& change)
{
    // Only expansion reads; a collapse keeps the children already read.
    if ((change.action & TVE_EXPAND) != 0)
        Read(change.itemNew.hItem);
}

void FolderTree::OnGetDispInfo(NMTVDISPINFOW& info)
{
    if ((info.item.mask & TVIF_CHILDREN) == 0)
        return;
    info.item.cChildren = platform::win32::HasSubFolders(PathOf(info.item.hItem)) ? 1 : 0;
    // The tree keeps the answer: the folder is asked once.
    info.item.mask |= TVIF_DI_SETITEM;
}

} // namespace bolthold::ui::win32
