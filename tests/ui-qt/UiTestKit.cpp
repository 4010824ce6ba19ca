/*
 * Builds the window-test harness on the core's fakes. Sandbox moves the working directory, HOME
 * and XDG_CONFIG_HOME into a temporary folder and restores them when it goes. FileStore is a real
 * QSettings-backed store that Reopen rebuilds on the same file. LockerWorld lays out drive
 * folders, gives FakeDrives their types and opens a shown Locker on Fakes::Services. The free
 * helpers turn item views, focus chains and recorded message boxes into strings so that tests can
 * compare whole lists.
 */
#include "UiTestKit.h"

#include <bolthold/core/FolderNames.h>
#include <bolthold/platform/qt/ProductPage.h>
#include <bolthold/platform/qt/SettingsStore.h>

#include "Locker.h"
#include "QtText.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace bolthold::uitest {

Fakes::Fakes()
{
    // Each pump call runs Qt's queued events, so work the window posts is actually carried out.
    pump.onProcess = [] { QCoreApplication::processEvents(); };
}

core::Services Fakes::Services(core::SettingsStore& settings, core::BusyIndicator& indicator)
{
    // The product page URL is passed as UTF-8 text converted by ui::Utf8.
    return {settings,  messages,    browser,
            indicator, pump,        fileSystem,
            drives,    environment, ui::Utf8(platform::ProductPageUrl().toString())};
}

Sandbox::Sandbox(const QString& workFolder, const QString& homeFolder)
{
    // Any early return leaves valid_ false with the working directory and environment untouched,
    // so the destructor has nothing to restore.
    if (!dir_.isValid())
        return;
    work = Path(workFolder);
    home = Path(homeFolder);
    const QString config = Path(QStringLiteral("config"));
    for (const QString& folder : {work, home, config})
        if (!QDir().mkpath(folder))
            return;
    previousDir_ = QDir::currentPath();
    // Each variable is saved as its value, or as nullopt when unset, so restoring can unset a
    // variable that was absent before.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
        previousEnv_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                                        : std::nullopt);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    // The sandbox counts as valid only if the directory change worked. The environment is already
    // changed at this point, and the destructor restores it either way.
    valid_ = QDir::setCurrent(work);
}

Sandbox::~Sandbox()
{
    // An empty previousDir_ means the constructor stopped before changing the directory.
    if (!previousDir_.isEmpty())
        QDir::setCurrent(previousDir_);
    for (const auto& [name, value] : previousEnv_) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // Folders a test made read-only must go too.
    if (dir_.isValid()) {
        // Owner rights are restored on every folder so that removing the temporary folder can
        // delete what read-only folders hold.
        QDirIterator it(dir_.path(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

QString Sandbox::Path(const QString& relative) const
{
    return QDir::cleanPath(dir_.path() + QLatin1Char('/') + relative);
}

// The store is opened at once, so store() is usable straight after construction.
FileStore::FileStore(QString file) : file_(std::move(file))
{
    Reopen();
}

FileStore::~FileStore() = default;

core::SettingsStore& FileStore::Reopen()
{
    // The store built on the old QSettings goes before it; references that earlier calls to
    // store() or Reopen returned are invalid afterwards.
    store_.reset();
    settings_ = std::make_unique<QSettings>(file_, QSettings::IniFormat);
    store_ = std::make_unique<platform::QtSettingsStore>(*settings_);
    return *store_;
}

core::SettingsStore& FileStore::store()
{
    return *store_;
}

LockerWorld::LockerWorld()
{
    // The sandbox was made with "drive/work" and "drive/home", so drive/ already exists and only
    // data/ and the other drives are created here.
    if (!sandbox.valid())
        return;
    drive = Path(QStringLiteral("drive"));
    work = sandbox.work;
    home = sandbox.home;
    data = drive + QStringLiteral("/data");
    if (!QDir().mkpath(data))
        return;
    for (const char* name : {"usb", "net", "cd", "ram", "other"})
        if (!QDir().mkpath(Path(QLatin1String(name))))
            return;
    using T = core::DriveType;
    // Roots are given to the fake as std::filesystem paths through ui::ToPath.
    fakes.drives.system = ui::ToPath(drive);
    fakes.drives.entries = {{ui::ToPath(drive), T::Fixed},
                            {ui::ToPath(Path(QStringLiteral("usb"))), T::Removable},
                            {ui::ToPath(Path(QStringLiteral("net"))), T::Remote},
                            {ui::ToPath(Path(QStringLiteral("cd"))), T::CdRom},
                            {ui::ToPath(Path(QStringLiteral("ram"))), T::RamDisk},
                            {ui::ToPath(Path(QStringLiteral("other"))), T::Unknown},
                            // An optical drive with no disc: not ready.
                            {ui::ToPath(Path(QStringLiteral("missing"))), T::CdRom}};
    // valid_ becomes true only after every folder was created.
    valid_ = true;
}

LockerWorld::~LockerWorld()
{
    locker_.reset();
}

ui::Locker& LockerWorld::Open(core::SettingsStore* settings)
{
    locker_.reset();
    locker_ = std::make_unique<ui::Locker>(
        fakes.Services(settings != nullptr ? *settings : fakes.store, fakes.busy));
    // Shown, so that the folder list reads the folders it opens, as it does for a user.
    locker_->show();
    return *locker_;
}

void LockerWorld::Click(const char* button)
{
    // Find goes through Child, which ends the program when the button is missing, so no null
    // pointer is ever clicked.
    QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton);
}

QString LockerWorld::LockPath(const QString& place) const
{
    return place + QLatin1Char('/') + ui::Q(core::LockName);
}

QStringList Rows(const QAbstractItemView* view, const QModelIndex& parent)
{
    QStringList names;
    // Only column 0 of the direct children of parent is read.
    for (int row = 0; row < view->model()->rowCount(parent); ++row)
        names << view->model()->index(row, 0, parent).data().toString();
    return names;
}

QModelIndex Row(const QAbstractItemView* view, const QModelIndex& parent, const QString& name)
{
    for (int row = 0; row < view->model()->rowCount(parent); ++row) {
        const QModelIndex index = view->model()->index(row, 0, parent);
        // The first row with that name is returned, or an invalid index when no row has it.
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

QStringList TabOrder(QWidget* first)
{
    QStringList names;
    QWidget* widget = first;
    // The do-while tests first before moving on. The walk ends back at first or at 32 names, and
    // only visible, enabled controls that take Tab focus are listed; a control with only
    // Qt::ClickFocus is skipped.
    do {
        if (widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            names << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != first && names.size() < 32);
    return names;
}

QString Box(std::string_view text, core::Icon icon, core::Buttons buttons)
{
    QString shown;
    switch (icon) {
    case core::Icon::None:
        shown = QStringLiteral("No icon");
        break;
    case core::Icon::Information:
        shown = QStringLiteral("Information");
        break;
    case core::Icon::Exclamation:
        shown = QStringLiteral("Exclamation");
        break;
    case core::Icon::Critical:
        shown = QStringLiteral("Critical");
        break;
    }
    // Only YesNo adds a suffix. For example, Critical with YesNo and the text "Go?" gives
    // "Critical, Yes/No: Go?".
    if (buttons == core::Buttons::YesNo)
        shown += QStringLiteral(", Yes/No");
    // The text is copied by its length, since a string_view need not end in a zero byte.
    return shown + QStringLiteral(": ") + QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Box(const core::Notice& notice)
{
    // The Ok default applies here, so a notice never carries the Yes/No suffix.
    return Box(notice.text, notice.icon);
}

QStringList Shown(const core::testing::RecordingMessages& messages)
{
    QStringList list;
    // One string per recorded box is produced, in the order the boxes were shown.
    for (const auto& shown : messages.shown)
        list << Box(shown.text, shown.icon, shown.buttons);
    return list;
}

} // namespace bolthold::uitest
