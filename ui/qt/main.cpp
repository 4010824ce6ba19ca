#include <QApplication>
#include <QIcon>
#include <QSettings>

#include <bolthold/core/Services.h>
#include <bolthold/core/Texts.h>
#include <bolthold/platform/os/Drives.h>
#include <bolthold/platform/os/Environment.h>
#include <bolthold/platform/os/FileSystem.h>
#include <bolthold/platform/qt/Browser.h>
#include <bolthold/platform/qt/BusyCursor.h>
#include <bolthold/platform/qt/EventPump.h>
#include <bolthold/platform/qt/MessageBoxes.h>
#include <bolthold/platform/qt/ProductPage.h>
#include <bolthold/platform/qt/SettingsStore.h>
#include <bolthold/platform/qt/SingleInstance.h>

#include "App.h"
#include "Locker.h"

int main(int argc, char* argv[])
{
    // Before any QSettings: the store lives under this organisation.
    QCoreApplication::setOrganizationName(QStringLiteral("Bolthold"));
    QCoreApplication::setApplicationName(QStringLiteral("Bolthold"));
    // Ties the windows to the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.bolthold.Bolthold"));
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("io.github.bolthold.Bolthold")));

    bolthold::platform::QtMessageBoxes messages;
    bolthold::platform::SingleInstance instance(bolthold::platform::SingleInstance::RuntimeFolder());
    if (!instance.Acquire()) {
        if (!instance.AskRunningCopyToShow())
            messages.Show(bolthold::core::texts::AlreadyRunning, bolthold::core::Icon::Information);
        return 0;
    }

    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Bolthold"),
                       QStringLiteral("system"));
    bolthold::platform::QtSettingsStore store(settings);
    if (const auto blocked = store.ClearLeftovers())
        messages.Show(
            bolthold::core::texts::Fill(bolthold::core::texts::SettingsLockBlocked, {blocked->toStdString()}),
            bolthold::core::Icon::Critical);
    bolthold::platform::QtBrowser browser;
    bolthold::platform::QtBusyCursor busy;
    bolthold::platform::QtEventPump pump;
    bolthold::platform::OsFileSystem fileSystem;
    bolthold::platform::OsDrives drives;
    bolthold::platform::OsEnvironment environment;
    const bolthold::core::Services services{
        store,  messages,    browser,
        busy,   pump,        fileSystem,
        drives, environment, bolthold::platform::ProductPageUrl().toString().toStdString()};

    // Declared after everything the windows use: App deletes the windows when it goes.
    bolthold::ui::App app(services, [&services](QWidget* parent) -> QWidget* {
        return new bolthold::ui::Locker(services, parent);
    });
    QObject::connect(&app, &bolthold::ui::App::ended, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&instance, &bolthold::platform::SingleInstance::showRequested, &app,
                     &bolthold::ui::App::BringToFront);
    app.Start();
    return QApplication::exec();
}
