#include "Locker.h"
#include "ui_Locker.h"

#include <bolthold/core/DriveCheck.h>
#include <bolthold/core/FolderNames.h>
#include <bolthold/core/Texts.h>

#include "QtText.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QTimer>

#include <exception>

namespace bolthold::ui {

namespace {

QString Clean(const QString& path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The core's rule on cleaned Qt paths, without converting: the folder filter asks it for every row.
bool IsSameOrInside(const QString& inner, const QString& outer)
{
#ifdef _WIN32
    constexpr Qt::CaseSensitivity Case = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity Case = Qt::CaseSensitive;
#endif
    if (inner.isEmpty() || outer.isEmpty())
        return false;
    if (!inner.startsWith(outer, Case))
        return false;
    return inner.size() == outer.size() || outer.endsWith(QLatin1Char('/')) ||
           inner.at(outer.size()) == QLatin1Char('/');
}

void UseArial(QWidget* widget, qreal points)
{
    // A .ui file takes whole points only.
    QFont font = widget->font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    widget->setFont(font);
}

// How long the list must stay still after the start folder's folder was read before it is brought
// into view: the model places and sorts what it read in steps of a few milliseconds.
constexpr int RevealSettleMs = 150;

QString ParentOf(const QString& path)
{
    return Clean(QFileInfo(path).absolutePath());
}

} // namespace

// Keeps the folder list on one drive: a folder that another volume is mounted on belongs to that
// drive, which has to pass the drive check on its own. The mount points are read once per drive, so
// a folder of thousands of subfolders costs a set lookup per row.
class DriveFolderFilter final : public QSortFilterProxyModel
{
public:
    DriveFolderFilter(const core::Drives& drives, QObject* parent)
        : QSortFilterProxyModel(parent), drives_(drives)
    {
        // The file system model sorts (case-insensitively, numbers by value) as it reads; a second
        // sort here would cost more than reading a large folder.
        setDynamicSortFilter(false);
    }

    void SetDriveRoot(const QString& root)
    {
        root_ = root;
        mounts_.clear();
        mountParents_.clear();
        try {
            for (const auto& point : drives_.MountPoints()) {
                const QString mount = Clean(FromPath(point));
                if (mount != root_ && IsSameOrInside(mount, root_)) {
                    mounts_.insert(mount);
                    mountParents_.insert(ParentOf(mount));
                }
            }
        } catch (const std::exception&) {
        }
        lastParent_ = QPersistentModelIndex();
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* model = static_cast<const QFileSystemModel*>(sourceModel());
        // Rows come a folder at a time: a folder on the drive with no mount point among its
        // children has every child on the drive.
        if (parent != lastParent_) {
            lastParent_ = parent;
            const QString parentPath = Clean(model->filePath(parent));
            parentSettled_ = parent.isValid() && IsSameOrInside(parentPath, root_) &&
                             !mounts_.contains(parentPath) && !mountParents_.contains(parentPath);
        }
        if (parentSettled_)
            return true;
        const QString path = Clean(model->filePath(model->index(row, 0, parent)));
        if (IsSameOrInside(root_, path))
            return true; // the drive's root and the folders above it
        return IsSameOrInside(path, root_) && !mounts_.contains(path);
    }

private:
    const core::Drives& drives_;
    QString root_;
    QSet<QString> mounts_;
    QSet<QString> mountParents_;
    mutable QPersistentModelIndex lastParent_;
    mutable bool parentSettled_ = false;
};

Locker::Locker(const core::Services& services, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<::Ui::Locker>()), services_(services),
      lock_(services.settings, services.fileSystem, services.drives, services.messages)
{
    ui->setupUi(this);
    ui->Dir1->setToolTip(Q(core::texts::FolderListTip));
    ui->Label1->setText(Q(core::texts::ChosenFolderLabel));
    ui->Text1->setToolTip(Q(core::texts::ChosenFolderTip));
    ui->Protect->setText(Q(core::texts::LockButton));
    ui->Protect->setToolTip(Q(core::texts::LockTip));
    ui->Unprotect->setText(Q(core::texts::UnlockButton));
    ui->Unprotect->setToolTip(Q(core::texts::UnlockTip));
    ui->Command5->setText(Q(core::texts::ShowButton));
    UseArial(ui->Drive1, 8.25);
    UseArial(ui->Dir1, 8.25);
    UseArial(ui->Label1, 8.25);
    UseArial(ui->Text1, 8.25);
    UseArial(ui->Protect, 13.5);
    UseArial(ui->Unprotect, 13.5);
    UseArial(ui->Command5, 8.25);

    model_ = NewModel();
    filter_ = new DriveFolderFilter(services_.drives, this);
    filter_->setSourceModel(model_);
    ui->Dir1->setModel(filter_);
    for (int column = 1; column < model_->columnCount(); ++column)
        ui->Dir1->hideColumn(column);

    FillDriveList();

    // The folder list starts at the working directory, on its drive; nothing is chosen yet, so the
    // change handler does not run and the text box stays empty.
    const QString workDir = Clean(QDir::currentPath());
    QString start = DriveRootOf(workDir);
    if (DriveIndex(start) < 0)
        start = Clean(FromPath(services_.drives.SystemDrive()));
    {
        const QSignalBlocker blocker(ui->Drive1);
        ui->Drive1->setCurrentIndex(DriveIndex(start));
    }
    if (ShowDrive(start)) {
        dirPath_ = start;
        refreshing_ = true;
        if (IsSameOrInside(workDir, start) && workDir != start) {
            SelectInView(workDir);
            if (ui->Dir1->currentIndex().isValid())
                dirPath_ = workDir;
            // Its neighbours are read in the background, however many: it is brought into view
            // once they are all in, unless the user has moved the list by then.
            revealPending_ = dirPath_;
        }
        refreshing_ = false;
    }

    // The folder list is where the user starts.
    ui->Dir1->setFocus();

    connect(ui->Drive1, &QComboBox::currentIndexChanged, this, &Locker::Drive1Changed);
    connect(ui->Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this, &Locker::Dir1Changed);
    // A click or Enter on the highlighted folder chooses it too: it may be highlighted without being
    // chosen (the start folder), and the user cannot tell the difference.
    connect(ui->Dir1, &QTreeView::clicked, this, &Locker::Dir1Chosen);
    connect(ui->Dir1, &QTreeView::activated, this, &Locker::Dir1Chosen);
    // The user's own scrolling or clicking wins over bringing the start folder into view.
    connect(ui->Dir1, &QTreeView::pressed, this, [this] { revealPending_.clear(); });
    connect(ui->Dir1->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { revealPending_.clear(); });
    // A folder that comes back (Unlock) is shown as chosen again, without moving the list.
    connect(filter_, &QAbstractItemModel::rowsInserted, this, &Locker::FolderRowsInserted);
    // The start folder is brought into view once the list has stopped changing after its folder was
    // read; every change meanwhile puts that moment off.
    revealTimer_ = new QTimer(this);
    revealTimer_->setSingleShot(true);
    revealTimer_->setInterval(RevealSettleMs);
    connect(revealTimer_, &QTimer::timeout, this, &Locker::RevealStartFolder);
    const auto putOff = [this] {
        if (revealTimer_->isActive())
            revealTimer_->start();
    };
    connect(filter_, &QAbstractItemModel::rowsInserted, this, putOff);
    connect(filter_, &QAbstractItemModel::layoutChanged, this, putOff);
    connect(ui->Image2, &BannerLabel::clicked, this, &Locker::Image2Clicked);
    connect(ui->Protect, &QPushButton::clicked, this, &Locker::ProtectClicked);
    connect(ui->Unprotect, &QPushButton::clicked, this, &Locker::UnprotectClicked);
    connect(ui->Command5, &QPushButton::clicked, this, &Locker::Command5Clicked);
}

Locker::~Locker() = default;

QFileSystemModel* Locker::NewModel()
{
    auto* model = new QFileSystemModel(this);
    model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    model->setReadOnly(true);
    model->sort(0, Qt::AscendingOrder);
    // Once, when the start folder's neighbours are all read; never again when that folder changes
    // later (a file saved in it), which would fight the user's scrolling.
    connect(model, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
        if (revealPending_.isEmpty() || Clean(path) != ParentOf(revealPending_))
            return;
        // The model goes on sorting and placing what it read for a moment: look once it is still.
        revealTimer_->start();
    });
    return model;
}

QString Locker::CurrentDrive() const
{
    return ui->Drive1->currentData().toString();
}

void Locker::FillDriveList()
{
    const QSignalBlocker blocker(ui->Drive1);
    ui->Drive1->clear();
    try {
        for (const auto& drive : services_.drives.List())
            ui->Drive1->addItem(QString::fromStdString(drive.DisplayName()), Clean(FromPath(drive.root)));
    } catch (const std::exception&) {
    }
    // The drive check falls back to the system drive, so it must be there to fall back to.
    const QString system = Clean(FromPath(services_.drives.SystemDrive()));
    if (DriveIndex(system) < 0)
        ui->Drive1->insertItem(0, Native(system), system);
}

int Locker::DriveIndex(const QString& root) const
{
    return ui->Drive1->findData(root);
}

QString Locker::DriveRootOf(const QString& path) const
{
    try {
        const auto root = services_.drives.DriveOf(ToPath(path));
        return root.empty() ? QString() : Clean(FromPath(root));
    } catch (const std::exception&) {
        return {};
    }
}

bool Locker::ShowDrive(const QString& root)
{
    const QDir dir(root);
    if (root.isEmpty() || !dir.exists() || !dir.isReadable())
        return false;
    refreshing_ = true;
    driveRoot_ = root;
    filter_->SetDriveRoot(root);
    model_->setRootPath(root);
    ui->Dir1->setRootIndex(filter_->mapFromSource(model_->index(root)));
    ui->Dir1->setCurrentIndex(QModelIndex());
    refreshing_ = false;
    return true;
}

void Locker::SelectInView(const QString& path)
{
    if (path == driveRoot_) {
        ui->Dir1->setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex index = filter_->mapFromSource(model_->index(path));
    if (!index.isValid())
        return;
    ui->Dir1->setCurrentIndex(index);
    ui->Dir1->scrollTo(index);
}

QString Locker::ChosenName() const
{
    // A drive's root has no name of its own, wherever the drive is mounted.
    return dirPath_ == driveRoot_ ? QString() : Q(core::BaseName(ToPath(dirPath_)));
}

void Locker::SetPath(const QString& path)
{
    if (path == dirPath_)
        return; // the same path raises no change
    dirPath_ = path;
    SelectInView(path);
    // The change handler shows the base name; going back to the drive keeps this folder, which is
    // on it.
    ui->Text1->setText(ChosenName());
}

bool Locker::SetFolderListPath(const QString& path)
{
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
    return dirPath_ == clean;
}

void Locker::RevealStartFolder()
{
    if (revealPending_.isEmpty())
        return; // the user moved the list meanwhile
    const QModelIndex index = filter_->mapFromSource(model_->index(revealPending_));
    revealPending_.clear();
    if (!index.isValid())
        return;
    if (!ui->Dir1->currentIndex().isValid()) {
        const QSignalBlocker blocker(ui->Dir1->selectionModel());
        ui->Dir1->setCurrentIndex(index);
    }
    ui->Dir1->scrollTo(index);
}

void Locker::ForgetFolderRow()
{
    // The model learns of the move from the file system a moment later and drops the row; were it
    // still current then, the list would choose a neighbour in its place. Open branches and the
    // scroll position stay as the user left them.
    refreshing_ = true;
    ui->Dir1->setCurrentIndex(QModelIndex());
    refreshing_ = false;
}

void Locker::FolderRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (ui->Dir1->currentIndex().isValid() || dirPath_ == driveRoot_ || ParentOf(dirPath_) != PathOf(parent))
        return;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = filter_->index(row, 0, parent);
        if (PathOf(index) == dirPath_) {
            // Chosen again where it is: the list stays where the user scrolled it.
            refreshing_ = true;
            const bool autoScroll = ui->Dir1->hasAutoScroll();
            ui->Dir1->setAutoScroll(false);
            ui->Dir1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            ui->Dir1->setAutoScroll(autoScroll);
            refreshing_ = false;
            return;
        }
    }
}

QString Locker::PathOf(const QModelIndex& index) const
{
    return index.isValid() ? Clean(model_->filePath(filter_->mapToSource(index))) : driveRoot_;
}

void Locker::Drive1Changed(int index)
{
    const QString root = ui->Drive1->itemData(index).toString();
    const QString system = Clean(FromPath(services_.drives.SystemDrive()));
    core::DriveVerdict verdict = core::DriveVerdict::NotRecognised;
    try {
        // The folder list goes to the drive; a drive that cannot be read is not ready.
        if (ShowDrive(root)) {
            SetPath(DriveRootOf(dirPath_) == root ? dirPath_ : root);
            verdict = core::CheckDrive(services_.drives, ToPath(dirPath_));
        }
    } catch (const std::exception&) {
        verdict = core::DriveVerdict::NotRecognised;
    }
    if (const auto notice = core::DriveNotice(verdict)) {
        services_.messages.Tell(notice);
        // Back to the system drive; setting the drive list to the drive it already shows raises
        // nothing.
        ui->Drive1->setCurrentIndex(DriveIndex(system));
    }
}

void Locker::Dir1Changed(const QModelIndex& current)
{
    if (refreshing_)
        return;
    revealPending_.clear();
    const QString path = PathOf(current);
    if (path == dirPath_)
        return;
    Choose(path);
}

void Locker::Dir1Chosen(const QModelIndex& index)
{
    if (refreshing_ || !index.isValid() || index != ui->Dir1->currentIndex())
        return;
    Choose(PathOf(index));
}

void Locker::Choose(const QString& path)
{
    dirPath_ = path;
    // The text box shows the chosen folder's base name.
    ui->Text1->setText(ChosenName());
    // Then back to the drive list's drive, which keeps the folder already shown on that drive: the
    // chosen folder. Only a path off the drive goes to its root.
    if (!IsSameOrInside(dirPath_, driveRoot_))
        SetPath(driveRoot_);
}

void Locker::Image2Clicked()
{
    const std::string& page = services_.productPage;
    if (!services_.browser.Open(page))
        services_.messages.Show(core::texts::Fill(core::texts::BrowserFailed, {page}),
                                core::Icon::Exclamation);
}

void Locker::Finish(const core::CommandResult& result)
{
    services_.messages.Tell(result.notice);
}

void Locker::ProtectClicked()
{
    const core::CommandResult result =
        lock_.Lock(ToPath(dirPath_), Utf8(ui->Text1->text()), core::Places::Current(services_.environment));
    // Lock moves the chosen folder itself. Unlock moves no folder the list can have chosen (the
    // locked one is hidden), so there the chosen folder keeps its row.
    if (result.foldersMoved)
        ForgetFolderRow();
    Finish(result);
}

void Locker::UnprotectClicked()
{
    Finish(lock_.Unlock(core::Places::Current(services_.environment)));
}

void Locker::Command5Clicked()
{
    Finish(lock_.Show());
}

} // namespace bolthold::ui
