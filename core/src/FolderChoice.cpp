#include <bolthold/core/FolderChoice.h>

#include <bolthold/core/DriveCheck.h>
#include <bolthold/core/FolderNames.h>
#include <bolthold/core/Texts.h>

#include <exception>

namespace fs = std::filesystem;

namespace bolthold::core {
namespace {

bool Same(const fs::path& a, const fs::path& b)
{
    return IsSameOrInside(a, b) && IsSameOrInside(b, a);
}

} // namespace

FolderChoice::FolderChoice(const Services& services, FolderView& view)
    : services_(services), view_(view),
      lock_(services.settings, services.fileSystem, services.drives, services.messages)
{
}

void FolderChoice::Start()
{
    FillDriveList();
    const fs::path work = Places::Current(services_.environment).work;
    std::optional<std::size_t> index = IndexOf(DriveRootOf(work));
    if (!index)
        index = IndexOf(SystemDrive());
    if (!index)
        return; // no drive at all: nothing to show
    current_ = *index;
    view_.SelectDrive(current_);
    const fs::path& start = drives_[current_].root;
    if (!view_.ShowDrive(start))
        return;
    shown_ = start;
    chosen_ = start;
    // Highlighted, not chosen: the box stays empty until the user acts on the list.
    if (IsSameOrInside(work, start) && !Same(work, start) && view_.HighlightStart(work)) {
        chosen_ = Clean(work);
        startOnly_ = true;
    }
}

void FolderChoice::FillDriveList()
{
    drives_.clear();
    try {
        for (const Drive& drive : services_.drives.List())
            drives_.push_back({Clean(drive.root), drive.DisplayName()});
    } catch (const std::exception&) {
        // A list that cannot be read leaves the system drive alone.
    }
    // The drive check falls back to the system drive, so it must be there to fall back to.
    const fs::path system = SystemDrive();
    if (!system.empty() && !IndexOf(system))
        drives_.insert(drives_.begin(), {system, Shown(system)});
    view_.ListDrives(drives_);
}

std::optional<std::size_t> FolderChoice::IndexOf(const fs::path& root) const
{
    if (root.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < drives_.size(); ++i)
        if (Same(drives_[i].root, root))
            return i;
    return std::nullopt;
}

fs::path FolderChoice::DriveRootOf(const fs::path& path) const
{
    if (path.empty())
        return {};
    try {
        const fs::path root = services_.drives.DriveOf(path);
        return root.empty() ? fs::path() : Clean(root);
    } catch (const std::exception&) {
        return {};
    }
}

fs::path FolderChoice::SystemDrive() const
{
    try {
        const fs::path system = services_.drives.SystemDrive();
        return system.empty() ? fs::path() : Clean(system);
    } catch (const std::exception&) {
        return {};
    }
}

fs::path FolderChoice::CurrentDrive() const
{
    return current_ < drives_.size() ? drives_[current_].root : fs::path();
}

std::string FolderChoice::ChosenText() const
{
    // A drive's root has no name of its own, wherever the drive is mounted.
    if (chosen_.empty() || startOnly_ || IsSameOrInside(shown_, chosen_))
        return {};
    return BaseName(chosen_);
}

void FolderChoice::Choose(const fs::path& folder, bool highlight)
{
    chosen_ = Clean(folder);
    startOnly_ = false;
    // The folder list chooses on the drive list's drive only: off it, the drive's root is chosen.
    if (!IsSameOrInside(chosen_, shown_)) {
        chosen_ = shown_;
        highlight = true;
    }
    if (highlight)
        view_.Highlight(chosen_);
    view_.ShowChosenText(ChosenText());
}

void FolderChoice::DriveChosen(std::size_t index)
{
    if (index >= drives_.size())
        return;
    current_ = index;
    const fs::path root = drives_[index].root;
    DriveVerdict verdict = DriveVerdict::NotRecognised;
    try {
        // The folder list goes to the drive; a drive that cannot be read is not ready.
        if (view_.ShowDrive(root)) {
            shown_ = root;
            // Back on the drive of the chosen folder, that folder stays chosen; else the drive's root.
            if (!chosen_.empty() && Same(DriveRootOf(chosen_), root))
                view_.Highlight(chosen_);
            else
                Choose(root, true);
            verdict = CheckDrive(services_.drives, chosen_);
        }
    } catch (const std::exception&) {
        verdict = DriveVerdict::NotRecognised;
    }
    const std::optional<Notice> notice = DriveNotice(verdict);
    if (!notice)
        return;
    services_.messages.Tell(notice);
    // Back to the system drive, which is checked in turn; a system drive that fails too stays.
    const std::optional<std::size_t> system = IndexOf(SystemDrive());
    if (system && *system != index) {
        view_.SelectDrive(*system);
        DriveChosen(*system);
    }
}

void FolderChoice::FolderHighlighted(const fs::path& folder)
{
    if (!startOnly_ && Same(folder, chosen_))
        return; // nothing changed
    Choose(folder, false);
}

void FolderChoice::FolderActivated(const fs::path& folder)
{
    Choose(folder, false);
}

void FolderChoice::Lock(std::string_view boxText)
{
    const CommandResult result = lock_.Lock(chosen_, boxText, Places::Current(services_.environment));
    if (result.foldersMoved)
        view_.FoldersMoved(chosen_, true);
    services_.messages.Tell(result.notice);
}

void FolderChoice::Unlock()
{
    const CommandResult result = lock_.Unlock(Places::Current(services_.environment));
    if (result.foldersMoved)
        view_.FoldersMoved(chosen_, false);
    services_.messages.Tell(result.notice);
}

void FolderChoice::ShowLocked()
{
    services_.messages.Tell(lock_.Show().notice);
}

void FolderChoice::OpenInstructions()
{
    const std::string& page = services_.productPage;
    if (!services_.browser.Open(page))
        services_.messages.Show(texts::Fill(texts::BrowserFailed, {page}), Icon::Exclamation);
}

} // namespace bolthold::core
