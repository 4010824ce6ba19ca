#include <QApplication>
#include <QSettings>

#include <bolthold/gate/App.h>
#include <bolthold/platform/Services.h>

int main(int argc, char* argv[])
{
    // Before any QSettings: the store lives under this organisation.
    QCoreApplication::setOrganizationName(QStringLiteral("Bolthold"));
    QCoreApplication::setApplicationName(QStringLiteral("Bolthold"));
    QApplication application(argc, argv);

    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Bolthold"),
                       QStringLiteral("system"));
    bolthold::platform::QtSettingsStore store(settings);
    bolthold::platform::QtMessageBoxes messages;
    bolthold::platform::QtBrowser browser;
    bolthold::platform::QtEventPump pump;
    bolthold::platform::Services services{store, messages, browser, pump};

    bolthold::gate::App app(services);
    QObject::connect(&app, &bolthold::gate::App::ended, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    app.Start();
    return QApplication::exec();
}
