#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include <bolthold/core/FolderLock.h>
#include <bolthold/core/Services.h>

class QFileSystemModel;
class QTimer;
class QModelIndex;

namespace Ui {
class Locker;
}

namespace bolthold::ui {

class DriveFolderFilter;

// The main window's working controls: the drive and folder lists that choose a folder, and the
// Lock, Unlock and Show Locked Folder buttons, each one call into the core.
class Locker : public QWidget
{
    Q_OBJECT
public:
    explicit Locker(const core::Services& services, QWidget* parent = nullptr);
    ~Locker() override;

    // The folder chosen in the folder list, as a full path (the drive's root until one is chosen).
    QString FolderListPath() const { return dirPath_; }
    // Chooses path in the folder list as the user would, which runs its change handler. False when
    // the folder list cannot show path (not a folder of the current drive).
    bool SetFolderListPath(const QString& path);
    // The root of the drive the drive list shows.
    QString CurrentDrive() const;

private:
    void Drive1Changed(int index);
    void Dir1Changed(const QModelIndex& current);
    // A click or Enter on a folder of the list.
    void Dir1Chosen(const QModelIndex& index);
    // The change handler: path becomes the chosen folder.
    void Choose(const QString& path);
    void Image2Clicked();
    void ProtectClicked();
    void UnprotectClicked();
    void Command5Clicked();
    void Finish(const core::CommandResult& result);

    QFileSystemModel* NewModel();
    void FillDriveList();
    int DriveIndex(const QString& root) const;
    QString DriveRootOf(const QString& path) const;
    // Points the folder list at a drive; false when the drive cannot be read (not ready).
    bool ShowDrive(const QString& root);
    // Makes path the folder list's path; runs the change handler when it differs.
    void SetPath(const QString& path);
    void SelectInView(const QString& path);
    QString ChosenName() const;
    // Brings the start folder into view, unless the user has moved the list since the start.
    void RevealStartFolder();
    // Lets go of the chosen folder's row before the folder moves; the chosen path stays.
    void ForgetFolderRow();
    void FolderRowsInserted(const QModelIndex& parent, int first, int last);
    QString PathOf(const QModelIndex& index) const;

    std::unique_ptr<::Ui::Locker> ui;
    core::Services services_;
    core::FolderLock lock_;
    QFileSystemModel* model_ = nullptr;
    DriveFolderFilter* filter_ = nullptr;
    QString driveRoot_;
    QString dirPath_;
    bool refreshing_ = false;
    // The folder to bring into view once its neighbours are read; empty once done or the user acted.
    QString revealPending_;
    QTimer* revealTimer_ = nullptr;
};

} // namespace bolthold::ui
