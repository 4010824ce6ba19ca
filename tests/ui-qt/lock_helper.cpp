// Locks one folder in a process of its own, so that a test can stop it hard between the record
// and the move. Arguments: settings file, root of the (fixed) drive, folder to lock.
#include "LockerTestKit.h"

#include <bolthold/platform/FileSystem.h>
#include <bolthold/platform/SettingsStore.h>

#include <QApplication>
#include <QPushButton>
#include <QSettings>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: lock_helper SETTINGS DRIVE FOLDER\n");
        return 2;
    }
    QSettings settings(args[1], QSettings::IniFormat);
    bolthold::platform::QtSettingsStore store(settings);
    bolthold::platform::ScriptedMessageBoxes messages;
    bolthold::platform::RecordingBrowser browser;
    bolthold::platform::RecordingEventPump pump(false);
    bolthold::platform::Services services{store, messages, browser, pump};
    bolthold::testing::FakeDrives drives;
    drives.entries = {{args[2], bolthold::platform::DriveType::Fixed}};
    drives.system = args[2];
    bolthold::platform::OsFileSystem fileSystem;

    bolthold::Locker locker(services, fileSystem, drives);
    if (!locker.SetFolderListPath(args[3])) {
        std::fprintf(stderr, "cannot choose %s\n", qPrintable(args[3]));
        return 3;
    }
    locker.findChild<QPushButton*>(QStringLiteral("Protect"))->click();
    for (const auto& shown : messages.shown)
        std::fprintf(stderr, "%s\n", qPrintable(shown.text));
    return 0;
}
