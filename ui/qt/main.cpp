#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>

#include <cstdio>
#include <string>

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

namespace {

// Says why Bolthold does not start, in a box and on the terminal it may have been started from.
int Refuse(bolthold::core::Messages& messages, const std::string& text)
{
    std::fprintf(stderr, "bolthold: %s\n", text.c_str());
    messages.Show(text, bolthold::core::Icon::Critical);
    return 1;
}

std::string Shown(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

} // namespace

int main(int argc, char* argv[])
{
    // Before any QSettings: the store lives under this organisation.
    QCoreApplication::setOrganizationName(QStringLiteral("Bolthold"));
    QCoreApplication::setApplicationName(QStringLiteral("Bolthold"));
    // Ties the windows to the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.bolthold.Bolthold"));
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("io.github.bolthold.Bolthold")));

    namespace texts = bolthold::core::texts;
    using bolthold::platform::SingleInstance;
    bolthold::platform::QtMessageBoxes messages;
    // Nothing opens the settings before they are known to be a file in a folder of the user's alone.
    const QString settingsFile = bolthold::platform::SettingsFilePath();
    if (const auto problem = bolthold::platform::PrepareSettingsFolder(settingsFile))
        return Refuse(messages,
                      texts::Fill(texts::SettingsUnusable, {Shown(problem->path), problem->reason}));

    // The guard lives beside the settings it protects, so every copy on them meets it.
    const QString settingsFolder = QFileInfo(settingsFile).absolutePath();
    SingleInstance instance(settingsFolder, SingleInstance::SocketFolder(settingsFolder));
    switch (instance.Acquire()) {
    case SingleInstance::Guard::Taken:
        break;
    case SingleInstance::Guard::HeldByAnother:
        if (!instance.AskRunningCopyToShow())
            messages.Show(texts::AlreadyRunning, bolthold::core::Icon::Information);
        return 0;
    case SingleInstance::Guard::Unavailable:
        // Not a running copy: say what stands in the way rather than run unguarded.
        return Refuse(messages,
                      texts::Fill(texts::GuardUnavailable, {Shown(instance.LockPath()), instance.Problem()}));
    }

    QSettings settings(settingsFile, QSettings::IniFormat);
    bolthold::platform::QtSettingsStore store(settings);
    if (const auto blocked = store.ClearLeftovers())
        messages.Show(texts::Fill(texts::SettingsLockBlocked, {blocked->toStdString()}),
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
