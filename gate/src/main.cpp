#include <QApplication>
#include <QIcon>
#include <QSettings>

#include <Locker.h>
#include <LockerDrives.h>
#include <bolthold/gate/App.h>
#include <bolthold/platform/FileSystem.h>
#include <bolthold/platform/Services.h>

int main(int argc, char* argv[])
{
    // Before any QSettings: the store lives under this organisation.
    QCoreApplication::setOrganizationName(QStringLiteral("Bolthold"));
    QCoreApplication::setApplicationName(QStringLiteral("Bolthold"));
    // Ties the windows to the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.bolthold.Bolthold"));
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("io.github.bolthold.Bolthold")));

    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Bolthold"),
                       QStringLiteral("system"));
    bolthold::platform::QtSettingsStore store(settings);
    bolthold::platform::QtMessageBoxes messages;
    bolthold::platform::QtBrowser browser;
    bolthold::platform::QtEventPump pump;
    bolthold::platform::Services services{store, messages, browser, pump};

    bolthold::platform::OsFileSystem fileSystem;
    bolthold::OsDrives drives;

    // Declared after everything the windows use: App deletes the windows when it goes.
    bolthold::gate::App app(services, [&](QWidget* parent) -> QWidget* {
        return new bolthold::Locker(services, fileSystem, drives, parent);
    });
    QObject::connect(&app, &bolthold::gate::App::ended, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    app.Start();
    return QApplication::exec();
}
