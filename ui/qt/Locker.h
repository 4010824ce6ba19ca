#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <bolthold/core/FolderChoice.h>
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
// Lock, Unlock and Show Locked Folder buttons. What they do is the core's folder choice; this widget
// shows it with Qt's models, reading large folders in the background.
class Locker : public QWidget, private core::FolderView
{
    Q_OBJECT
public:
    explicit Locker(const core::Services& services, QWidget* parent = nullptr);
    ~Locker() override;

    // The folder chosen in the folder list, as a full path (until one is chosen, the start folder or
    // the drive's root).
    QString FolderListPath() const;
    // Chooses path in the folder list as the user would, which runs its change handler. False when
    // the folder list cannot show path (not a folder of the current drive).
    bool SetFolderListPath(const QString& path);
    // The root of the drive the drive list shows.
    QString CurrentDrive() const;

private:
    // The controls as the folder choice drives them.
    void ListDrives(const std::vector<core::DriveEntry>& drives) override;
    void SelectDrive(std::size_t index) override;
    bool ShowDrive(const std::filesystem::path& root) override;
    bool Highlight(const std::filesystem::path& folder) override;
    bool HighlightStart(const std::filesystem::path& folder) override;
    void ShowChosenText(const std::string& text) override;
    void FoldersMoved(const std::filesystem::path& chosen, bool chosenMoved) override;

    void Dir1Changed(const QModelIndex& current);
    // A click or Enter on a folder of the list.
    void Dir1Chosen(const QModelIndex& index);

    QFileSystemModel* NewModel();
    bool SelectInView(const QString& path);
    // Brings the start folder into view, unless the user has moved the list since the start.
    void RevealStartFolder();
    void FolderRowsInserted(const QModelIndex& parent, int first, int last);
    QString PathOf(const QModelIndex& index) const;
    QString Chosen() const;

    std::unique_ptr<::Ui::Locker> ui;
    QFileSystemModel* model_ = nullptr;
    DriveFolderFilter* filter_ = nullptr;
    QString driveRoot_;
    bool refreshing_ = false;
    // The folder to bring into view once its neighbours are read; empty once done or the user acted.
    QString revealPending_;
    QTimer* revealTimer_ = nullptr;
    core::FolderChoice choice_;
};

} // namespace bolthold::ui
