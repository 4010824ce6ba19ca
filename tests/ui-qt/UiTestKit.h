// What the window tests stand on: a temporary folder of their own that is the working directory and
// the home folder, the windows' services on the core's scripted fakes, and helpers to find controls
// and to read back the message boxes.
#pragma once

#include "Fakes.h"

#include <bolthold/core/Services.h>
#include <bolthold/platform/os/Environment.h>
#include <bolthold/platform/os/FileSystem.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class QAbstractItemView;
class QModelIndex;
class QSettings;

namespace bolthold::platform {
class QtSettingsStore;
}
namespace bolthold::ui {
class Locker;
}

namespace bolthold::uitest {

// A temporary folder that is, while it lives, the working directory (work), HOME (home) and
// XDG_CONFIG_HOME (config), all three below it. The previous ones come back when it goes.
class Sandbox
{
public:
    explicit Sandbox(const QString& work = QStringLiteral("work"),
                     const QString& home = QStringLiteral("home"));
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    bool valid() const { return valid_; }
    // A path below the temporary folder.
    QString Path(const QString& relative) const;

    QString work;
    QString home;

private:
    QTemporaryDir dir_;
    bool valid_ = false;
    QString previousDir_;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> previousEnv_;
};

// The windows' services, every one a fake of the core's but the environment, which is the process's
// own (the sandbox sets it).
struct Fakes
{
    Fakes();

    core::testing::ScriptedStore store;
    core::testing::RecordingMessages messages;
    core::testing::RecordingBrowser browser;
    core::testing::CountingBusy busy;
    // Counted; it runs what is queued, as the program's does.
    core::testing::CountingPump pump;
    platform::OsFileSystem os;
    core::testing::FlakyFileSystem fileSystem{os};
    core::testing::FakeDrives drives;
    platform::OsEnvironment environment;

    core::Services Services() { return Services(store, busy); }
    // The same with another settings store or busy indicator.
    core::Services Services(core::SettingsStore& settings, core::BusyIndicator& indicator);
};

// The real settings store on a file, opened afresh as each start of the program opens it.
class FileStore
{
public:
    explicit FileStore(QString file);
    ~FileStore();
    FileStore(const FileStore&) = delete;
    FileStore& operator=(const FileStore&) = delete;

    // What a new start of the program reads: a new QSettings on the same file.
    core::SettingsStore& Reopen();
    core::SettingsStore& store();
    const QString& file() const { return file_; }

private:
    QString file_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<platform::QtSettingsStore> store_;
};

// The control of that object name; the test program stops at once when there is none, since every
// check after it would be about nothing.
template <typename T> T* Child(const QObject* parent, const char* name)
{
    T* child = parent != nullptr ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (child == nullptr)
        qFatal("no control %s", name);
    return child;
}

// The main window's working controls on a world of their own. Below the sandbox: drive/ is the
// fixed system drive holding work/ (the working directory), home/ (HOME) and data/; usb/, net/, cd/,
// ram/ and other/ are drives of the types their names say, missing/ an optical drive with no disc.
class LockerWorld
{
public:
    LockerWorld();
    ~LockerWorld();
    LockerWorld(const LockerWorld&) = delete;
    LockerWorld& operator=(const LockerWorld&) = delete;

    bool valid() const { return sandbox.valid() && valid_; }
    QString Path(const QString& relative) const { return sandbox.Path(relative); }

    // A new Locker on the world as it is now, shown as a user sees it; the previous one goes. On
    // settings when given, else on the scripted store.
    ui::Locker& Open(core::SettingsStore* settings = nullptr);
    ui::Locker& window() { return *locker_; }
    template <typename T> T* Find(const char* name) const { return Child<T>(locker_.get(), name); }
    void Click(const char* button);
    // Where Lock puts the folder when Bolthold runs in place.
    QString LockPath(const QString& place) const;

    Sandbox sandbox{QStringLiteral("drive/work"), QStringLiteral("drive/home")};
    Fakes fakes;
    QString drive;
    QString work;
    QString home;
    QString data;

private:
    bool valid_ = false;
    std::unique_ptr<ui::Locker> locker_;
};

// The names the folder list shows under parent, in order, and the row of one of them.
QStringList Rows(const QAbstractItemView* view, const QModelIndex& parent);
QModelIndex Row(const QAbstractItemView* view, const QModelIndex& parent, const QString& name);

// The object names of the controls that Tab visits, in order, starting at first.
QStringList TabOrder(QWidget* first);

// Every box shown, as "Icon: text" ("Icon, Yes/No: text" for a question), to compare whole lists.
QStringList Shown(const core::testing::RecordingMessages& messages);
QString Box(std::string_view text, core::Icon icon, core::Buttons buttons = core::Buttons::Ok);
QString Box(const core::Notice& notice);

} // namespace bolthold::uitest
