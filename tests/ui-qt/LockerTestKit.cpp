/*
 * Supplies the fakes declared beside it and the LockerWorld harness. FakeDrives answers drive
 * questions from a list of folder roots, while FlakyFileSystem and KeyFailingStore pass each call
 * to the real file system or store unless told to fail that step. LockerWorld builds the drive
 * folders under a temporary folder, moves the working directory and HOME into it, and stacks
 * QSettings, QtSettingsStore, KeyFailingStore, FailingSettingsStore and Services in that order.
 * The Locker that Open makes therefore writes through every failure hook, while RawRecord and
 * Record read the file through a separate QSettings. Snapshot and FillFolder give folder contents
 * to compare.
 */
#include "LockerTestKit.h"

#include "FolderNames.h"

#include <bolthold/cipher/BlowFish.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace bolthold::testing {

std::vector<platform::Drive> FakeDrives::List() const
{
    std::vector<platform::Drive> list;
    for (const auto& entry : entries) {
        platform::Drive drive;
        drive.root = ToPath(entry.root);
        // The device is the root's last path component, so ".../usb" gives "usb".
        drive.device = QDir(entry.root).dirName().toStdString();
        list.push_back(drive);
    }
    return list;
}

platform::DriveType FakeDrives::TypeOf(const std::filesystem::path& driveRoot) const
{
    // Cleaning lets "x/usb/" or "x/./usb" match the entry "x/usb". Roots that are not listed are
    // reported as NoRootDir.
    const QString root = QDir::cleanPath(FromPath(driveRoot));
    for (const auto& entry : entries)
        if (entry.root == root)
            return entry.type;
    return platform::DriveType::NoRootDir;
}

std::filesystem::path FakeDrives::DriveOf(const std::filesystem::path& p) const
{
    const QString path = QDir::cleanPath(FromPath(p));
    // Among the roots that IsSameOrInside accepts, the longest wins. For example, with roots
    // "/t/d" and "/t/d/sub", the path "/t/d/sub/f" gives "/t/d/sub".
    QString best;
    for (const auto& entry : entries)
        if (IsSameOrInside(path, entry.root) && entry.root.size() > best.size())
            best = entry.root;
    // The result is an empty path when no root matched or when the best root is blind. A blind
    // root does not fall back to a shorter root that also contains the path.
    return best.isEmpty() || blind.contains(best) ? std::filesystem::path() : ToPath(best);
}

std::filesystem::path FakeDrives::SystemDrive() const
{
    return ToPath(system);
}

platform::MoveResult FlakyFileSystem::Move(const std::filesystem::path& from, const std::filesystem::path& to)
{
    ++moveCalls;
    // Each Move consumes one queued entry. An error entry fails that Move without touching the
    // disk, while nullopt or an empty queue moves for real. moveCalls counts both kinds.
    if (!moves.empty()) {
        const auto next = moves.front();
        moves.pop_front();
        if (next)
            return {*next, "injected failure"};
    }
    return os_.Move(from, to);
}

bool FlakyFileSystem::SetHidden(const std::filesystem::path& p, std::string* why)
{
    if (failHidden) {
        if (why)
            *why = "injected failure";
        return false;
    }
    return os_.SetHidden(p, why);
}

bool FlakyFileSystem::SetNormal(const std::filesystem::path& p, std::string* why)
{
    if (failNormal) {
        if (why)
            *why = "injected failure";
        return false;
    }
    return os_.SetNormal(p, why);
}

bool KeyFailingStore::Write(const QString& key, const std::string& value)
{
    // Only writes of failKey are affected. With skip 1 and failures 2, the first such write goes
    // through, the next two fail, and later ones go through again.
    if (key == failKey && failures > 0) {
        if (skip > 0) {
            --skip;
        } else {
            --failures;
            return false;
        }
    }
    return inner_.Write(key, value);
}

Tree Snapshot(const QString& folder)
{
    Tree tree;
    const QDir base(folder);
    // Hidden and System are included so that files such as ".hidden" appear, and NoDotAndDotDot
    // keeps out "." and "..".
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = base.relativeFilePath(path);
        if (info.isDir()) {
            // Folders get a trailing '/' and empty content, so an empty folder still appears and a
            // folder cannot collide with a file of the same name.
            tree.insert(relative + QLatin1Char('/'), {});
        } else {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                tree.insert(relative, file.readAll());
            else
                tree.insert(relative, QByteArrayLiteral("<unreadable>"));
        }
    }
    return tree;
}

namespace {

void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // The path is named in the failure message, and the write must report every byte written.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

void FillFolder(const QString& folder)
{
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner/deeper")));
    QByteArray binary;
    // Seven is odd and so invertible modulo 256, which makes each run of 256 steps hit every byte
    // value once. That gives each value, zero and high bytes included, 16 times in the 4096 bytes
    // (i=0 gives 3, i=36 gives 255).
    for (int i = 0; i < 4096; ++i)
        binary.append(static_cast<char>((i * 7 + 3) % 256));
    WriteFile(folder + QStringLiteral("/notes.txt"), QByteArrayLiteral("first line\nsecond line\n"));
    WriteFile(folder + QStringLiteral("/picture.bin"), binary);
    WriteFile(folder + QStringLiteral("/empty"), {});
    WriteFile(folder + QStringLiteral("/.hidden"), QByteArrayLiteral("hidden"));
    // This adds a non-ASCII file name and multibyte UTF-8 content, two folders deep.
    WriteFile(folder + QStringLiteral("/inner/deeper/Übersicht.txt"), QStringLiteral("ä ö ü 写真").toUtf8());
}

LockerWorld::LockerWorld()
{
    oldCwd_ = QDir::currentPath();
    // Whether HOME was set is saved apart from its value, so the destructor can unset it again
    // instead of leaving it empty.
    hadHome_ = qEnvironmentVariableIsSet("HOME");
    oldHome_ = qgetenv("HOME");
    // Without a temporary folder every path stays empty and neither the working directory nor HOME
    // is changed; valid() reports this case.
    if (!tmp_.isValid())
        return;
    drive = Path(QStringLiteral("drive"));
    work = drive + QStringLiteral("/work");
    home = drive + QStringLiteral("/home");
    data = drive + QStringLiteral("/data");
    settingsFile = Path(QStringLiteral("settings/system.conf"));
    for (const QString& dir : {work, home, data, Path(QStringLiteral("settings"))})
        QDir().mkpath(dir);
    for (const char* name : {"usb", "net", "cd", "ram", "other"})
        QDir().mkpath(Path(QLatin1String(name)));
    using T = platform::DriveType;
    drives.system = drive;
    // "missing" is listed but never created, so it is a drive whose root folder does not exist.
    drives.entries = {{drive, T::Fixed},
                      {Path(QStringLiteral("usb")), T::Removable},
                      {Path(QStringLiteral("net")), T::Remote},
                      {Path(QStringLiteral("cd")), T::CdRom},
                      {Path(QStringLiteral("ram")), T::RamDisk},
                      {Path(QStringLiteral("other")), T::Unknown},
                      {Path(QStringLiteral("missing")), T::CdRom}}; // an empty optical drive: not ready
    // The working directory and HOME move only after all folders exist.
    QDir::setCurrent(work);
    qputenv("HOME", QFile::encodeName(home));

    settings = std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
    store = std::make_unique<platform::QtSettingsStore>(*settings);
    keyed = std::make_unique<KeyFailingStore>(*store);
    failing = std::make_unique<platform::FailingSettingsStore>(*keyed);
    services = std::make_unique<platform::Services>(platform::Services{*failing, messages, browser, pump});
}

LockerWorld::~LockerWorld()
{
    // The window goes before the working directory and HOME are restored.
    locker_.reset();
    QDir::setCurrent(oldCwd_);
    if (hadHome_)
        qputenv("HOME", oldHome_);
    else
        qunsetenv("HOME");
    // Folders the tests made read-only must go too.
    if (tmp_.isValid()) {
        // Owner rights are put back on every folder, because a read-only folder blocks deleting
        // its entries when the temporary folder is removed.
        QDirIterator it(tmp_.path(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

QString LockerWorld::Path(const QString& relative) const
{
    // For example, "settings/system.conf" gives "<tmp>/settings/system.conf", with any doubled or
    // trailing slashes removed.
    return QDir::cleanPath(tmp_.path() + QLatin1Char('/') + relative);
}

Locker& LockerWorld::Open()
{
    // The old window is destroyed before the new one is built, so two Lockers never exist at once.
    locker_.reset();
    locker_ = std::make_unique<Locker>(*services, fileSystem, drives);
    // Shown, so that the folder list reads the folders it opens, as it does for a user.
    locker_->show();
    return *locker_;
}

void LockerWorld::Click(const char* button)
{
    auto* target = Find<QPushButton>(button);
    // A missing button fails the test and returns before a null pointer is clicked.
    QVERIFY2(target, button);
    QTest::mouseClick(target, Qt::LeftButton);
}

std::string LockerWorld::RawRecord(const QString& key) const
{
    // This reads through a separate QSettings on the same file, bypassing the store stack and its
    // failure hooks.
    QSettings fresh(settingsFile, QSettings::IniFormat);
    platform::QtSettingsStore reader(fresh);
    return reader.Read(key);
}

QString LockerWorld::Record(const QString& key) const
{
    const std::string sealed = RawRecord(key);
    // A missing or empty record gives an empty string without calling the cipher.
    if (sealed.empty())
        return {};
    BlowFish cipher;
    return QString::fromStdString(cipher.DecryptString(sealed));
}

void LockerWorld::WriteRaw(const QString& key, const std::string& value)
{
    // This writes straight to the QtSettingsStore, below both failing layers, so injected failures
    // do not apply.
    QVERIFY(store->Write(key, value));
}

QString LockerWorld::LockPath(const QString& place) const
{
    // For example, "/t/drive/work" gives "/t/drive/work/" followed by LockName.
    return place + QLatin1Char('/') + QLatin1String(LockName);
}

} // namespace bolthold::testing
