#include "Locker.h"
#include "ui_Locker.h"

#include "Layout.h"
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
    : QWidget(parent), ui(std::make_unique<::Ui::Locker>()), choice_(services, *this)
{
    ui->setupUi(this);
    LayOut(core::design::Main, this);
    setMinimumSize(ClientSize(core::design::Main));

    // The start folder is brought into view once the list has stopped changing after its folder was
    // read; every change meanwhile puts that moment off.
    revealTimer_ = new QTimer(this);
    revealTimer_->setSingleShot(true);
    revealTimer_->setInterval(RevealSettleMs);
    model_ = NewModel();
    filter_ = new DriveFolderFilter(services.drives, this);
    filter_->setSourceModel(model_);
    ui->Dir1->setModel(filter_);
    for (int column = 1; column < model_->columnCount(); ++column)
        ui->Dir1->hideColumn(column);

    choice_.Start();
    // The folder list is where the user starts.
    ui->Dir1->setFocus();

    connect(ui->Drive1, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            choice_.DriveChosen(static_cast<std::size_t>(index));
    });
    connect(ui->Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this, &Locker::Dir1Changed);
    // A click or Enter on the highlighted folder chooses it too: the start folder is highlighted
    // without being chosen.
    connect(ui->Dir1, &QTreeView::clicked, this, &Locker::Dir1Chosen);
    connect(ui->Dir1, &QTreeView::activated, this, &Locker::Dir1Chosen);
    // The user's own scrolling or clicking wins over bringing the start folder into view.
    connect(ui->Dir1, &QTreeView::pressed, this, [this] { revealPending_.clear(); });
    connect(ui->Dir1->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { revealPending_.clear(); });
    // A folder that comes back (Unlock) is shown as chosen again, without moving the list.
    connect(filter_, &QAbstractItemModel::rowsInserted, this, &Locker::FolderRowsInserted);
    connect(revealTimer_, &QTimer::timeout, this, &Locker::RevealStartFolder);
    const auto putOff = [this] {
        if (revealTimer_->isActive())
            revealTimer_->start();
    };
    connect(filter_, &QAbstractItemModel::rowsInserted, this, putOff);
    connect(filter_, &QAbstractItemModel::layoutChanged, this, putOff);
    connect(ui->Image2, &BannerLabel::clicked, this, [this] { choice_.OpenInstructions(); });
    connect(ui->Protect, &QPushButton::clicked, this, [this] { choice_.Lock(Utf8(ui->Text1->text())); });
    connect(ui->Unprotect, &QPushButton::clicked, this, [this] { choice_.Unlock(); });
    connect(ui->Command5, &QPushButton::clicked, this, [this] { choice_.ShowLocked(); });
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

QString Locker::FolderListPath() const
{
    return Chosen();
}

QString Locker::Chosen() const
{
    return Clean(FromPath(choice_.Chosen()));
}

QString Locker::CurrentDrive() const
{
    return Clean(FromPath(choice_.CurrentDrive()));
}

void Locker::ListDrives(const std::vector<core::DriveEntry>& drives)
{
    const QSignalBlocker blocker(ui->Drive1);
    ui->Drive1->clear();
    for (const core::DriveEntry& drive : drives)
        ui->Drive1->addItem(Q(drive.name), Clean(FromPath(drive.root)));
}

void Locker::SelectDrive(std::size_t index)
{
    const QSignalBlocker blocker(ui->Drive1);
    ui->Drive1->setCurrentIndex(static_cast<int>(index));
}

bool Locker::ShowDrive(const std::filesystem::path& drive)
{
    const QString root = Clean(FromPath(drive));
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

bool Locker::Highlight(const std::filesystem::path& folder)
{
    return SelectInView(Clean(FromPath(folder)));
}

bool Locker::HighlightStart(const std::filesystem::path& folder)
{
    if (!Highlight(folder))
        return false;
    // Its neighbours are read in the background, however many: it is brought into view once they
    // are all in, unless the user has moved the list by then.
    revealPending_ = Clean(FromPath(folder));
    return true;
}

bool Locker::SelectInView(const QString& path)
{
    refreshing_ = true;
    bool shown = false;
    if (path == driveRoot_) {
        ui->Dir1->setCurrentIndex(QModelIndex());
    } else if (const QModelIndex index = filter_->mapFromSource(model_->index(path)); index.isValid()) {
        ui->Dir1->setCurrentIndex(index);
        ui->Dir1->scrollTo(index);
        shown = true;
    }
    refreshing_ = false;
    return shown;
}

void Locker::ShowChosenText(const std::string& text)
{
    ui->Text1->setText(Q(text));
}

void Locker::FoldersMoved(const std::filesystem::path&, bool chosenMoved)
{
    // The model learns of a move from the file system a moment later. The chosen folder's row must
    // not be current then, or the list would choose a neighbour in its place; open branches and the
    // scroll position stay as the user left them.
    if (!chosenMoved)
        return;
    refreshing_ = true;
    ui->Dir1->setCurrentIndex(QModelIndex());
    refreshing_ = false;
}

bool Locker::SetFolderListPath(const QString& path)
{
    const QString clean = Clean(QFileInfo(path).absoluteFilePath());
    if (driveRoot_.isEmpty() || !IsSameOrInside(clean, driveRoot_))
        return false;
    if (clean == driveRoot_) {
        // The drive's root has no row: the list without a highlight stands for it.
        choice_.FolderHighlighted(ToPath(clean));
        return true;
    }
    const QModelIndex index = filter_->mapFromSource(model_->index(clean));
    if (!index.isValid())
        return false;
    if (index == ui->Dir1->currentIndex()) {
        choice_.FolderActivated(ToPath(clean));
    } else {
        ui->Dir1->setCurrentIndex(index);
        ui->Dir1->scrollTo(index);
    }
    return Chosen() == clean;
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

void Locker::FolderRowsInserted(const QModelIndex& parent, int first, int last)
{
    const QString chosen = Chosen();
    if (ui->Dir1->currentIndex().isValid() || chosen == driveRoot_ || ParentOf(chosen) != PathOf(parent))
        return;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = filter_->index(row, 0, parent);
        if (PathOf(index) == chosen) {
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

void Locker::Dir1Changed(const QModelIndex& current)
{
    if (refreshing_)
        return;
    revealPending_.clear();
    choice_.FolderHighlighted(ToPath(PathOf(current)));
}

void Locker::Dir1Chosen(const QModelIndex& index)
{
    if (refreshing_ || !index.isValid() || index != ui->Dir1->currentIndex())
        return;
    choice_.FolderActivated(ToPath(PathOf(index)));
}

} // namespace bolthold::ui
