/*
 * A widget that lets the user pick a folder on a fixed drive and lock it, by moving it into a
 * folder named LockName under the working directory and hiding it, or unlock it by moving it back.
 * dirPath_ holds the chosen path and driveRoot_ the drive shown. A QFileSystemModel behind
 * DriveFolderFilter feeds Dir1, and refreshing_ silences Dir1Changed while the code moves the view
 * itself. The lock's state lives in the settings store as two sealed entries, and an empty record
 * means nothing is locked. Lock writes both entries before it moves anything, and each failure
 * path tries to bring the record back in line with the disk.
 */
#include "Locker.h"
#include "ui_Locker.h"

#include "FolderNames.h"
#include "LockerDrives.h"

#include <bolthold/cipher/BlowFish.h>
#include <bolthold/platform/FileSystem.h>
#include <bolthold/platform/ProductPage.h>
#include <bolthold/platform/Services.h>

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>

#include <cstdlib>
#include <exception>
#include <system_error>

namespace bolthold {

using platform::MessageIcon;

namespace {

// Application "system", section "system": the sealed full path of the locked folder, and the
// sealed folder it was moved into (so that Unlock finds it from any working directory).
const QString RecordKey = QStringLiteral("registry key");
const QString PlaceKey = QStringLiteral("lock location");

const QString NotFixedDrive =
    QStringLiteral("This software will only work on local, permanent hard disks; it "
                   "does not support backup drives, flash drives, temporary drives etc");
const QString NotRecognised = QStringLiteral("Not a recognised local hard drive or format.");
const QString AlreadyLocked = QStringLiteral(
    "You have already locked one folder. This software only allows you to lock one folder at a time.");
const QString ChooseFolder = QStringLiteral("You must choose a folder.");
const QString NoneLocked = QStringLiteral("You have no folders locked at the moment");

// Unreadable is a failed read of the store. Damaged is a record that reads but does not unseal to
// an absolute path.
const QString Unreadable = QStringLiteral("Bolthold cannot read its settings, so it cannot tell whether a "
                                          "folder is locked. Nothing was changed.");
const QString Damaged = QStringLiteral("Bolthold cannot read its record of the locked folder: the record is "
                                       "damaged. Nothing was changed.");

// Set only by the tests: stops the program hard between the record and the move, as a crash or a
// power cut would.
constexpr char StopAfterRecord[] = "BOLTHOLD_TEST_STOP_AFTER_RECORD";

QString Clean(const QString& path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString Detail(const platform::MoveResult& result)
{
    // This keeps the "(%1)" in the messages from ever showing as "()".
    return result.detail.empty() ? QStringLiteral("the system gave no reason")
                                 : QString::fromStdString(result.detail);
}

// workDir is the working directory in native form. None and Other fall through to the general text
// with the system's detail.
QString LockMoveReason(const platform::MoveResult& moved, const QString& workDir)
{
    switch (moved.error) {
    case platform::MoveError::NotFound:
        return QStringLiteral("The folder no longer exists.");
    case platform::MoveError::TargetExists:
        return QStringLiteral("Something named %1 already exists in %2, and Bolthold never replaces it.")
            .arg(QLatin1String(LockName), workDir);
    case platform::MoveError::CrossDevice:
        return QStringLiteral("It is on another drive than %1, the folder Bolthold keeps the locked folder "
                              "in, and Bolthold only moves a folder within its drive. Start Bolthold from a "
                              "folder on the same drive.")
            .arg(workDir);
    case platform::MoveError::InUse:
        return QStringLiteral("The folder or a file in it is in use by another program (%1).")
            .arg(Detail(moved));
    case platform::MoveError::AccessDenied:
        return QStringLiteral("You are not allowed to move it (%1).").arg(Detail(moved));
    case platform::MoveError::IntoItself:
        return QStringLiteral("%1, the folder Bolthold keeps the locked folder in, lies inside it.")
            .arg(workDir);
    case platform::MoveError::None:
    case platform::MoveError::Other:
        break;
    }
    return QStringLiteral("It could not be moved (%1).").arg(Detail(moved));
}

// placeKnown is false when place fell back to the working directory. In that case a NotFound most
// likely means Bolthold was started elsewhere, and the second text says so.
QString UnlockMoveReason(const platform::MoveResult& moved, const QString& lockPlace, const QString& folder,
                         bool placeKnown)
{
    switch (moved.error) {
    case platform::MoveError::NotFound:
        if (placeKnown)
            return QStringLiteral("There is nothing at %1.").arg(lockPlace);
        return QStringLiteral("There is nothing at %1. Bolthold looks for the locked folder in the folder it "
                              "is started from: start it from the folder it was started from when you locked "
                              "the folder.")
            .arg(lockPlace);
    case platform::MoveError::TargetExists:
        return QStringLiteral("Something already stands at %1, and Bolthold never replaces it. Move it away "
                              "first.")
            .arg(folder);
    case platform::MoveError::CrossDevice:
        return QStringLiteral("The two places are on different drives (%1).").arg(Detail(moved));
    case platform::MoveError::InUse:
        return QStringLiteral("The folder or a file in it is in use by another program (%1).")
            .arg(Detail(moved));
    case platform::MoveError::AccessDenied:
        return QStringLiteral("You are not allowed to move it there (%1).").arg(Detail(moved));
    case platform::MoveError::None:
    // IntoItself has no text of its own for Unlock and gets the general message.
    case platform::MoveError::IntoItself:
    case platform::MoveError::Other:
        break;
    }
    return QStringLiteral("It could not be moved (%1).").arg(Detail(moved));
}

void UseArial(QWidget* widget, qreal points)
{
    // A .ui file takes whole points only.
    QFont font = widget->font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    widget->setFont(font);
}

QString ParentOf(const QString& path)
{
    // This gives the folder that holds path: "/home/u/a" gives "/home/u". NewModel compares it
    // with loaded folders to know when the chosen folder's row exists.
    return Clean(QFileInfo(path).absolutePath());
}

} // namespace

// Keeps the folder list on one drive: what lies under the mount point of another drive belongs to
// that drive, which has to pass the drive check on its own.
class DriveFolderFilter final : public QSortFilterProxyModel
{
public:
    DriveFolderFilter(const Drives& drives, QObject* parent) : QSortFilterProxyModel(parent), drives_(drives)
    {
        setSortCaseSensitivity(Qt::CaseInsensitive);
        setDynamicSortFilter(true);
    }

    // Cached answers were judged against the old root, so they are dropped before the filter runs
    // again.
    void SetDriveRoot(const QString& root)
    {
        root_ = root;
        sameDrive_.clear();
        invalidateFilter();
    }

protected:
    // The drive check is made per row. For example, with root_ "/" and a row "/mnt/x": that row is
    // inside the root, but if DriveOf gives a root other than "/" the row is hidden, together with
    // everything below it.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* model = static_cast<const QFileSystemModel*>(sourceModel());
        const QString path = model->filePath(model->index(row, 0, parent));
        // Rows above the root must pass. A proxy drops the children of a rejected row, and then
        // mapFromSource of the root would give no index for setRootIndex.
        if (IsSameOrInside(root_, path))
            return true; // the drive's root and the folders above it
        // Rows on other branches, outside the root, are never shown.
        if (!IsSameOrInside(path, root_))
            return false;
        const auto known = sameDrive_.constFind(path);
        if (known != sameDrive_.cend())
            return *known;
        bool same = false;
        // A failing drive lookup leaves same false, so the folder is hidden.
        try {
            same = Clean(FromPath(drives_.DriveOf(ToPath(path)))) == root_;
        } catch (const std::exception&) {
        }
        // The cache means drives_ is asked about each path once per root.
        sameDrive_.insert(path, same);
        return same;
    }

private:
    const Drives& drives_;
    QString root_;
    // It is mutable because filterAcceptsRow is const.
    mutable QHash<QString, bool> sameDrive_;
};

Locker::Locker(platform::Services& services, platform::FileSystem& fileSystem, Drives& drives,
               QWidget* parent)
    : QWidget(parent), ui(std::make_unique<::Ui::Locker>()), services_(services), fileSystem_(fileSystem),
      drives_(drives)
{
    ui->setupUi(this);
    // The fonts are set here because these sizes are fractional points.
    UseArial(ui->Drive1, 8.25);
    UseArial(ui->Dir1, 8.25);
    UseArial(ui->Label1, 8.25);
    UseArial(ui->Text1, 8.25);
    UseArial(ui->Protect, 13.5);
    UseArial(ui->Unprotect, 13.5);
    UseArial(ui->Command5, 8.25);

    model_ = NewModel();
    filter_ = new DriveFolderFilter(drives_, this);
    filter_->setSourceModel(model_);
    filter_->sort(0, Qt::AscendingOrder);
    ui->Dir1->setModel(filter_);
    // Only the name column stays, so the tree shows folder names alone.
    for (int column = 1; column < model_->columnCount(); ++column)
        ui->Dir1->hideColumn(column);

    // The drive list must be filled before DriveIndex can find the starting drive.
    FillDriveList();

    // The folder list starts at the working directory, on its drive; nothing is chosen yet, so the
    // change handler does not run and the text box stays empty.
    const QString workDir = Clean(QDir::currentPath());
    QString start = DriveRootOf(workDir);
    // An empty root, when DriveOf failed, or a drive that is not listed falls back to the system
    // drive. FillDriveList always lists the system drive.
    if (DriveIndex(start) < 0)
        start = Clean(FromPath(drives_.SystemDrive()));
    {
        const QSignalBlocker blocker(ui->Drive1);
        ui->Drive1->setCurrentIndex(DriveIndex(start));
    }
    // When the drive cannot be read, dirPath_ stays empty and nothing is chosen.
    if (ShowDrive(start)) {
        dirPath_ = start;
        refreshing_ = true;
        if (IsSameOrInside(workDir, start) && workDir != start) {
            SelectInView(workDir);
            // SelectInView returns without selecting when the model has not loaded the folder yet.
            // dirPath_ then stays at the drive's root.
            if (ui->Dir1->currentIndex().isValid())
                dirPath_ = workDir;
        }
        refreshing_ = false;
    }

    // The folder list is where the user starts.
    ui->Dir1->setFocus();

    // These handlers are connected only after the starting state is set.
    connect(ui->Drive1, &QComboBox::currentIndexChanged, this, &Locker::Drive1Changed);
    connect(ui->Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this, &Locker::Dir1Changed);
    connect(ui->Image2, &BannerLabel::clicked, this, &Locker::Image2Clicked);
    connect(ui->Protect, &QPushButton::clicked, this, &Locker::ProtectClicked);
    connect(ui->Unprotect, &QPushButton::clicked, this, &Locker::UnprotectClicked);
    connect(ui->Command5, &QPushButton::clicked, this, &Locker::Command5Clicked);
}

Locker::~Locker() = default;

QFileSystemModel* Locker::NewModel()
{
    auto* model = new QFileSystemModel(this);
    // Links are left out of the list. ProtectClicked refuses a link too.
    model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    model->setReadOnly(true);
    // The folders are read in the background: once the chosen folder's neighbours are in, bring it
    // into view.
    connect(model, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
        // directoryLoaded names the folder whose children came in, so it must match the chosen
        // folder's parent.
        if (Clean(path) == ParentOf(dirPath_) && ui->Dir1->currentIndex().isValid())
            ui->Dir1->scrollTo(ui->Dir1->currentIndex());
    });
    return model;
}

QString Locker::CurrentDrive() const
{
    // Each item's data is the cleaned root, while its text is the drive's display name.
    return ui->Drive1->currentData().toString();
}

void Locker::FillDriveList()
{
    const QSignalBlocker blocker(ui->Drive1);
    ui->Drive1->clear();
    try {
        // A failure partway leaves the drives listed so far. The system drive is still added
        // below.
        for (const auto& drive : drives_.List())
            ui->Drive1->addItem(QString::fromStdString(drive.DisplayName()), Clean(FromPath(drive.root)));
    } catch (const std::exception&) {
    }
    // The drive check falls back to the system drive, so it must be there to fall back to.
    const QString system = Clean(FromPath(drives_.SystemDrive()));
    if (DriveIndex(system) < 0)
        ui->Drive1->insertItem(0, Native(system), system);
}

int Locker::DriveIndex(const QString& root) const
{
    // This is an exact text match, so roots must be cleaned the same way on both sides. It gives
    // -1 when the root is not listed.
    return ui->Drive1->findData(root);
}

QString Locker::DriveRootOf(const QString& path) const
{
    try {
        const auto root = drives_.DriveOf(ToPath(path));
        // An empty result, from an empty root or a failure, tells callers that the path lies on no
        // known drive.
        return root.empty() ? QString() : Clean(FromPath(root));
    } catch (const std::exception&) {
        return {};
    }
}

bool Locker::ShowDrive(const QString& root)
{
    const QDir dir(root);
    // A drive with no medium, or one the user may not read, is refused before any state changes.
    if (root.isEmpty() || !dir.exists() || !dir.isReadable())
        return false;
    // setRootIndex and setCurrentIndex would otherwise raise Dir1Changed and overwrite dirPath_.
    refreshing_ = true;
    driveRoot_ = root;
    filter_->SetDriveRoot(root);
    model_->setRootPath(root);
    ui->Dir1->setRootIndex(filter_->mapFromSource(model_->index(root)));
    // Only the view's selection is cleared here. Callers set dirPath_ themselves.
    ui->Dir1->setCurrentIndex(QModelIndex());
    refreshing_ = false;
    return true;
}

void Locker::SelectInView(const QString& path)
{
    // The root is the view's root index and has no row of its own, so choosing it means choosing
    // nothing.
    if (path == driveRoot_) {
        ui->Dir1->setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex index = filter_->mapFromSource(model_->index(path));
    // The index is invalid while the folder is not loaded yet, or when the filter hides it. The
    // view is then left as it was.
    if (!index.isValid())
        return;
    ui->Dir1->setCurrentIndex(index);
    ui->Dir1->scrollTo(index);
}

QString Locker::ChosenName() const
{
    // A drive's root has no name of its own, wherever the drive is mounted.
    return dirPath_ == driveRoot_ ? QString() : BaseName(dirPath_);
}

void Locker::SetPath(const QString& path)
{
    if (path == dirPath_)
        return; // the same path raises no change
    // dirPath_ is set before the view moves, so the Dir1Changed this raises finds the same path
    // and stops at its equality check.
    dirPath_ = path;
    SelectInView(path);
    // Step 1 of the change handler; its step 2 keeps the folder just chosen (it is on the drive).
    ui->Text1->setText(ChosenName());
}

bool Locker::SetFolderListPath(const QString& path)
{
    // absoluteFilePath resolves a relative path against the working directory.
    const QString clean = Clean(QFileInfo(path).absoluteFilePath());
    if (driveRoot_.isEmpty() || !IsSameOrInside(clean, driveRoot_))
        return false;
    if (clean == driveRoot_) {
        SetPath(clean);
        return true;
    }
    const QModelIndex index = filter_->mapFromSource(model_->index(clean));
    if (!index.isValid())
        return false;
    ui->Dir1->setCurrentIndex(index);
    ui->Dir1->scrollTo(index);
    // setCurrentIndex raises Dir1Changed, which updates dirPath_. Comparing afterwards shows
    // whether the view really took the path.
    return dirPath_ == clean;
}

void Locker::RefreshFolderList()
{
    // A fresh model reads the folders from disk now; the old one would learn of the move only
    // later, and would then pick a neighbouring folder in place of the one that went.
    refreshing_ = true;
    // deleteLater waits for the event loop, and by then the filter and view have moved to the new
    // model.
    QFileSystemModel* old = model_;
    model_ = NewModel();
    // The cache is cleared before the new model is attached, so no answer from the old one
    // survives.
    filter_->SetDriveRoot(driveRoot_);
    filter_->setSourceModel(model_);
    old->deleteLater();
    if (!driveRoot_.isEmpty()) {
        model_->setRootPath(driveRoot_);
        ui->Dir1->setRootIndex(filter_->mapFromSource(model_->index(driveRoot_)));
        // A folder that was just locked is no longer a folder at dirPath_, so nothing is selected.
        // After an unlock it is selected again.
        if (QFileInfo(dirPath_).isDir())
            SelectInView(dirPath_);
    }
    refreshing_ = false;
}

void Locker::Drive1Changed(int index)
{
    const QString root = ui->Drive1->itemData(index).toString();
    const QString system = Clean(FromPath(drives_.SystemDrive()));
    bool failed = false;
    try {
        // 1. The folder list goes to the drive; a drive that cannot be read is not ready.
        if (!ShowDrive(root)) {
            failed = true;
        } else {
            // A path on the chosen drive is kept, and any other path goes to the drive's root. For
            // example, with dirPath_ "D:/work/a", choosing D: keeps it, and choosing C: gives
            // "C:/".
            SetPath(DriveRootOf(dirPath_) == root ? dirPath_ : root);
            // 2. The drive of the folder list's path, and its type.
            const auto drive = drives_.DriveOf(ToPath(dirPath_));
            if (drive.empty()) {
                failed = true;
            } else if (drives_.TypeOf(drive) != platform::DriveType::Fixed) {
                // 3.
                services_.messages.Show(NotFixedDrive, MessageIcon::Exclamation);
                // Choosing the system drive raises this handler again, so the system drive goes
                // through the same checks.
                ui->Drive1->setCurrentIndex(DriveIndex(system));
                return;
            }
        }
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed) {
        // 4. Setting the drive list to the drive it already shows raises nothing.
        services_.messages.Show(NotRecognised, MessageIcon::Exclamation);
        ui->Drive1->setCurrentIndex(DriveIndex(system));
    }
}

void Locker::Dir1Changed(const QModelIndex& current)
{
    if (refreshing_)
        return;
    // An invalid index means the drive's root, which has no row.
    const QString path =
        current.isValid() ? Clean(model_->filePath(filter_->mapToSource(current))) : driveRoot_;
    if (path == dirPath_)
        return;
    dirPath_ = path;
    // 1. The chosen folder's base name.
    ui->Text1->setText(ChosenName());
    // 2. Back to the drive list's drive, which keeps the folder already shown on that drive: the
    // chosen folder. Only a path off the drive goes to its root.
    if (!IsSameOrInside(dirPath_, driveRoot_))
        SetPath(driveRoot_);
}

void Locker::Image2Clicked()
{
    const QUrl page = platform::ProductPageUrl();
    // When no browser opens, the address is shown so the user can open it by hand.
    if (!services_.browser.Open(page))
        services_.messages.Show(
            QStringLiteral("Bolthold could not open the instructions in your web browser. You can open them "
                           "yourself at this address: %1")
                .arg(page.toString()),
            MessageIcon::Exclamation);
}

// The reporter and exceptions both mark the record as unsealable. A text that does not survive the
// trip through QString unchanged is refused, so text that is not UTF-8 is never used as a path.
// Empty or relative paths are refused too. This serves both the record and the place.
std::optional<QString> Locker::LockedFolder(const std::string& sealed) const
{
    BlowFish cipher;
    bool doubtful = false;
    cipher.SetReporter([&doubtful](const std::string&) { doubtful = true; });
    std::string text;
    try {
        text = cipher.DecryptString(sealed);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const QString path = QString::fromStdString(text);
    if (doubtful || path.isEmpty() || path.toStdString() != text || !QDir::isAbsolutePath(Clean(path)))
        return std::nullopt;
    return path;
}

bool Locker::ClearRecord()
{
    // Unlock leaves the key in place with an empty value. The place stays while the record does:
    // it is what tells a later Unlock where to look. Once the record is empty a place left behind is
    // harmless, since Lock writes it afresh.
    const bool cleared = services_.settings.Write(RecordKey, {});
    // The place is removed only after the empty record is written, so there is never a record
    // without its place.
    if (cleared)
        services_.settings.Remove(PlaceKey);
    return cleared;
}

void Locker::ProtectClicked()
{
    auto& messages = services_.messages;
    // A failed read changes nothing, because Bolthold cannot tell whether a folder is locked.
    const auto record = services_.settings.ReadChecked(RecordKey);
    if (!record) {
        messages.Show(Unreadable, MessageIcon::Critical);
        return;
    }
    if (!record->empty()) {
        messages.Show(AlreadyLocked, MessageIcon::Exclamation);
        return;
    }
    // An empty name covers the drive's root and also a name that BaseName empties. For example,
    // "/home/u/.config" gives "", so such folders cannot be locked.
    if (ui->Text1->text().isEmpty()) {
        messages.Show(ChooseFolder, MessageIcon::Exclamation);
        return;
    }

    // The chosen path is taken once, so every step below acts on the same folder.
    const QString folder = dirPath_;
    const QString shown = Native(folder);
    const QString workDir = Clean(QDir::currentPath());
    const QString workShown = Native(workDir);

    // Refusals come before anything is written.
    const QFileInfo info(folder);
    // A link is refused even when it points at a folder.
    if (!info.isDir() || info.isSymLink()) {
        messages.Show(QStringLiteral("%1 no longer exists. Please choose another folder.").arg(shown),
                      MessageIcon::Exclamation);
        return;
    }
    const QString realFolder = info.canonicalFilePath();
    const QString realWork = QFileInfo(workDir).canonicalFilePath();
    // Canonical paths stop links or ".." from hiding that the working directory lies inside the
    // folder. Moving the folder would also take away the place it is moved into. When a path
    // cannot be resolved, the cleaned path stands in for it.
    if (IsSameOrInside(realWork.isEmpty() ? workDir : realWork, realFolder)) {
        messages.Show(
            QStringLiteral("%1 holds %2, the folder Bolthold keeps the locked folder in, so it cannot "
                           "be locked. Please choose another folder, or start Bolthold from a "
                           "folder outside it.")
                .arg(shown, workShown),
            MessageIcon::Exclamation);
        return;
    }
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    // Checking in both directions means the two paths are equal under the platform's letter-case
    // rule.
    if (!home.isEmpty() && IsSameOrInside(realFolder, home) && IsSameOrInside(home, realFolder)) {
        messages.Show(
            QStringLiteral(
                "%1 is your home folder, which Bolthold does not lock. Please choose a folder in it.")
                .arg(shown),
            MessageIcon::Exclamation);
        return;
    }

    const std::filesystem::path from = ToPath(folder);
    // For example, a working directory "/home/u/tools" gives "/home/u/tools/" followed by
    // LockName.
    const std::filesystem::path to = ToPath(workDir) / LockName;
    const QString lockShown = Native(FromPath(to));

    std::string sealedFolder;
    std::string sealedPlace;
    try {
        BlowFish cipher;
        // The native form is sealed, and Unlock cleans it back before use.
        sealedFolder = cipher.EncryptString(shown.toStdString());
        sealedPlace = cipher.EncryptString(workShown.toStdString());
    } catch (const std::exception& error) {
        messages.Show(
            QStringLiteral("%1 was not locked: Bolthold could not seal its record (%2). Nothing was "
                           "changed.")
                .arg(shown, QString::fromStdString(error.what())),
            MessageIcon::Critical);
        return;
    }

    // The record reaches the disk before the folder moves, so a lock that is cut short can always
    // be found and undone. The place goes first: a record is never without it.
    if (!services_.settings.Write(PlaceKey, sealedPlace) ||
        !services_.settings.Write(RecordKey, sealedFolder)) {
        // Whichever write failed, the record goes back to empty and the place is removed.
        ClearRecord();
        messages.Show(QStringLiteral("%1 was not locked: Bolthold could not save its record of the locked "
                                     "folder. Nothing was changed.")
                          .arg(shown),
                      MessageIcon::Critical);
        return;
    }
    if (qEnvironmentVariableIsSet(StopAfterRecord))
        std::_Exit(75);

    const platform::MoveResult moved = fileSystem_.Move(from, to);
    if (!moved.ok()) {
        const QString reason = LockMoveReason(moved, workShown);
        // The record is cleared only after a failed move. The message depends on whether that
        // worked.
        if (ClearRecord())
            messages.Show(
                QStringLiteral("%1 was not locked.\n\n%2\n\nNothing was changed.").arg(shown, reason),
                MessageIcon::Critical);
        else
            messages.Show(QStringLiteral("%1 was not locked.\n\n%2\n\nThe folder is still in its place, but "
                                         "Bolthold could not clear its record of the lock; Unlock will clear "
                                         "it.")
                              .arg(shown, reason),
                          MessageIcon::Critical);
        return;
    }

    std::string why;
    if (!fileSystem_.SetHidden(to, &why)) {
        const QString hideWhy =
            why.empty() ? QStringLiteral("the system gave no reason") : QString::fromStdString(why);
        // The folder is moved back because it could not be hidden. The list is refreshed whatever
        // that move does.
        const platform::MoveResult back = fileSystem_.Move(to, from);
        RefreshFolderList();
        if (!back.ok()) {
            // The record stays: it is what lets Unlock bring the folder back.
            messages.Show(
                QStringLiteral("%1 was moved to %2, but Bolthold could not hide it (%3) nor move it "
                               "back (%4).\n\nIt is still recorded as locked: use Unlock to put it "
                               "back.")
                    .arg(shown, lockShown, hideWhy, Detail(back)),
                MessageIcon::Critical);
        } else if (ClearRecord()) {
            messages.Show(
                QStringLiteral("%1 was not locked: Bolthold could not hide it (%2).\n\nThe folder is "
                               "back in its place. Nothing was changed.")
                    .arg(shown, hideWhy),
                MessageIcon::Critical);
        } else {
            messages.Show(
                QStringLiteral("%1 was not locked: Bolthold could not hide it (%2).\n\nThe folder is "
                               "back in its place, but Bolthold could not clear its record of the "
                               "lock; Unlock will clear it.")
                    .arg(shown, hideWhy),
                MessageIcon::Critical);
        }
        return;
    }

    // A fresh list shows the folder gone at once.
    RefreshFolderList();
    messages.Show(shown + QStringLiteral(" locked"), MessageIcon::Information);
}

void Locker::UnprotectClicked()
{
    auto& messages = services_.messages;
    const auto record = services_.settings.ReadChecked(RecordKey);
    if (!record) {
        messages.Show(Unreadable, MessageIcon::Critical);
        return;
    }
    // An empty record means nothing is locked. Unlock then does nothing and says nothing.
    if (record->empty())
        return;
    const auto folderText = LockedFolder(*record);
    if (!folderText) {
        messages.Show(Damaged, MessageIcon::Critical);
        return;
    }
    const QString folder = Clean(*folderText);
    const QString shown = Native(folder);

    // Records written before the place was kept fall back to the working directory.
    QString place = Clean(QDir::currentPath());
    bool placeKnown = false;
    const auto placeRecord = services_.settings.ReadChecked(PlaceKey);
    // A place that cannot be read is treated like an absent one, and the working directory stands
    // in for it. A place that reads but does not unseal stops the Unlock.
    if (placeRecord && !placeRecord->empty()) {
        const auto placeText = LockedFolder(*placeRecord);
        if (!placeText) {
            messages.Show(Damaged, MessageIcon::Critical);
            return;
        }
        place = Clean(*placeText);
        placeKnown = true;
    }

    const std::filesystem::path from = ToPath(place) / LockName;
    const std::filesystem::path to = ToPath(folder);
    const QString lockShown = Native(FromPath(from));

    const platform::MoveResult moved = fileSystem_.Move(from, to);
    if (!moved.ok()) {
        std::error_code error;
        // symlink_status also counts a dangling link as something being there. The error_code
        // overload does not throw.
        const bool nothingLocked =
            moved.error == platform::MoveError::NotFound &&
            std::filesystem::symlink_status(from, error).type() == std::filesystem::file_type::not_found;
        // All three conditions must hold: a known place, nothing at all at it, and the folder
        // standing where it was recorded. Only then is the record alone cleared.
        if (placeKnown && nothingLocked && QFileInfo(folder).isDir()) {
            // A lock cut short between its record and its move, or an Unlock whose record could not be
            // cleared: the folder is in its place, only the record is left to clear.
            if (ClearRecord())
                messages.Show(
                    QStringLiteral("%1 is not locked: it is in its place, and nothing is at %2. Bolthold "
                                   "has cleared its record of the lock.")
                        .arg(shown, lockShown),
                    MessageIcon::Information);
            else
                messages.Show(
                    QStringLiteral("%1 is not locked: it is in its place, and nothing is at %2. But "
                                   "Bolthold could not clear its record of the lock.")
                        .arg(shown, lockShown),
                    MessageIcon::Critical);
            return;
        }
        messages.Show(QStringLiteral("Bolthold could not move the locked folder from %1 back to %2.\n\n%3\n\n"
                                     "Nothing was changed: the folder is still locked.")
                          .arg(lockShown, shown, UnlockMoveReason(moved, lockShown, shown, placeKnown)),
                      MessageIcon::Critical);
        return;
    }

    // The folder is back: from here on the record goes, whatever else fails, so that Bolthold never
    // stays locked with nothing locked.
    std::string why;
    // The attributes are reset first, but the record is cleared whether or not that works.
    const bool normal = fileSystem_.SetNormal(to, &why);
    const bool cleared = ClearRecord();
    RefreshFolderList();
    // This clause goes only into the uncleared-record message. The attributes-only message names
    // the reason itself.
    const QString attributes =
        normal
            ? QString()
            : QStringLiteral(" Bolthold could not reset its attributes either (%1): check who may open it.")
                  .arg(why.empty() ? QStringLiteral("the system gave no reason")
                                   : QString::fromStdString(why));
    if (!cleared) {
        messages.Show(
            QStringLiteral("%1 is back in its place, but Bolthold could not clear its record of the "
                           "lock; the next Unlock will clear it.%2")
                .arg(shown, attributes),
            MessageIcon::Critical);
    } else if (!normal) {
        messages.Show(
            QStringLiteral("%1 is back in its place, but Bolthold could not reset its attributes (%2): "
                           "check who may open it.")
                .arg(shown,
                     why.empty() ? QStringLiteral("the system gave no reason") : QString::fromStdString(why)),
            MessageIcon::Exclamation);
    } else {
        messages.Show(shown + QStringLiteral(" unlocked"), MessageIcon::Information);
    }
}

void Locker::Command5Clicked()
{
    auto& messages = services_.messages;
    const auto record = services_.settings.ReadChecked(RecordKey);
    if (!record) {
        messages.Show(Unreadable, MessageIcon::Critical);
        return;
    }
    if (record->empty()) {
        messages.Show(NoneLocked, MessageIcon::Information);
        return;
    }
    const auto folder = LockedFolder(*record);
    if (!folder) {
        messages.Show(Damaged, MessageIcon::Critical);
        return;
    }
    // The path alone is shown, in native form.
    messages.Show(Native(Clean(*folder)), MessageIcon::None);
}

} // namespace bolthold
