// What a crash leaves beside the settings file must never freeze the next start or the next write:
// a lock file the running copy does not hold is stale and goes at once, the store's own temporary
// files go at start (and nothing else: the user's own files beside the settings stay), and a lock
// path that can never be taken (a folder) fails writes at once and writes nothing.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <bolthold/core/SettingsKeys.h>
#include <bolthold/platform/qt/SettingsStore.h>

using bolthold::platform::QtSettingsStore;
namespace keys = bolthold::core::keys;

namespace {

// Writes path, last modified at when given.
bool Touch(const QString& path, const QByteArray& content = {}, const QDateTime& when = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    return !when.isValid() || (file.flush() && file.setFileTime(when, QFileDevice::FileModificationTime));
}

QByteArray Content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The value as a new start of the program reads it from disk.
std::string OnDisk(const QString& file, std::string_view key)
{
    QSettings fresh(file, QSettings::IniFormat);
    return QtSettingsStore(fresh).Read(key).value_or("<unreadable>");
}

} // namespace

class SettingsLeftoversTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString file;
    QString lock;

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        file = dir->filePath(QStringLiteral("system.conf"));
        lock = file + QStringLiteral(".lock");
        QSettings settings(file, QSettings::IniFormat);
        QVERIFY(QtSettingsStore(settings).Write(keys::Password, "before"));
    }

    void cleanup() { dir.reset(); }

    void staleLockFileIsClearedAndTheWriteGoesThrough_data()
    {
        QTest::addColumn<bool>("clearAtStart");
        QTest::newRow("cleared at start") << true;
        QTest::newRow("cleared by the write itself") << false;
    }
    void staleLockFileIsClearedAndTheWriteGoesThrough()
    {
        QFETCH(bool, clearAtStart);
        QVERIFY(Touch(lock)); // a crash in the middle of a write leaves it empty
        QSettings settings(file, QSettings::IniFormat);
        QtSettingsStore store(settings);
        if (clearAtStart) {
            QCOMPARE(store.ClearLeftovers(), std::nullopt);
            QVERIFY(!QFileInfo::exists(lock));
        }
        QVERIFY(store.Write(keys::LockedFolder, "record"));
        QVERIFY(store.Remove(keys::Password));
        QVERIFY(!QFileInfo::exists(lock));
        QCOMPARE(OnDisk(file, keys::LockedFolder), std::string("record"));
        QCOMPARE(OnDisk(file, keys::Password), std::string());
    }

    void lockPathThatIsAFolderFailsAtOnceAndWritesNothing()
    {
        QVERIFY(QDir().mkdir(lock));
        QVERIFY(Touch(lock + QStringLiteral("/inside")));
        QSettings settings(file, QSettings::IniFormat);
        QtSettingsStore store(settings);
        QCOMPARE(store.ClearLeftovers(), std::optional<QString>(QDir::toNativeSeparators(lock)));
        QVERIFY(!store.Write(keys::LockedFolder, "record"));
        QVERIFY(!store.Remove(keys::Password));
        QCOMPARE(OnDisk(file, keys::LockedFolder), std::string());
        QCOMPARE(OnDisk(file, keys::Password), std::string("before"));
        QVERIFY(QFileInfo(lock).isDir()); // not the store's to remove
    }

    // A crash while the store replaced the file (the real store, stopped hard in another process)
    // leaves the settings lock and the store's temporary file: both go at the next start, and the
    // user's own files beside the settings stay, whatever their names.
    void theTemporaryFileOfACrashedWriteGoesAndTheUsersFilesStay()
    {
        const QStringList users{QStringLiteral("system.conf.backup"), QStringLiteral("system.conf.old123"),
                                QStringLiteral("system.conf.ABCDEF"), QStringLiteral("system.conf.bak"),
                                QStringLiteral("notes.txt"),          QStringLiteral("other.conf.aBcDeF")};
        const QDateTime anHourAgo = QDateTime::currentDateTime().addSecs(-3600);
        for (const QString& name : users)
            QVERIFY(Touch(dir->filePath(name), name.toUtf8(), anHourAgo));

        QProcess helper;
        helper.setProcessChannelMode(QProcess::ForwardedChannels);
        helper.start(QStringLiteral(SETTINGS_HELPER), {QStringLiteral("--stop-at-replace"), file,
                                                       QStringLiteral("root"), QStringLiteral("after")});
        QVERIFY(helper.waitForFinished(30000));
        QCOMPARE(helper.exitCode(), 75); // stopped with the new file written beside the old one
        QVERIFY(QFileInfo::exists(lock));
        QStringList left =
            QDir(dir->path()).entryList({QStringLiteral("system.conf.*")}, QDir::Files | QDir::Hidden);
        for (const QString& name : users)
            left.removeAll(name);
        left.removeAll(QStringLiteral("system.conf.lock"));
        QCOMPARE(left.size(), 1); // the store's temporary file

        QSettings settings(file, QSettings::IniFormat);
        QtSettingsStore store(settings);
        QCOMPARE(store.ClearLeftovers(), std::nullopt);
        QVERIFY2(!QFileInfo::exists(dir->filePath(left[0])), qPrintable(left[0]));
        QVERIFY(!QFileInfo::exists(lock));
        for (const QString& name : users)
            QCOMPARE(Content(dir->filePath(name)), name.toUtf8());
        QCOMPARE(OnDisk(file, keys::Password), std::string("before"));
    }

    // Only a file the store itself made can be a temporary file of a crashed write: one named by its
    // scheme (the file's name, a dot, six letters), written while the lock of that write was taken
    // (within a minute after it). Anything else beside the settings is the user's and stays.
    void onlyWhatACrashedWriteLeftIsTakenForItsTemporaryFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("lockLeft");    // a crashed write's lock is there, an hour old
        QTest::addColumn<qint64>("writtenAt"); // seconds after the lock was taken
        QTest::addColumn<bool>("removed");
        QTest::newRow("the scheme, just after the lock")
            << QStringLiteral("system.conf.qWeRtY") << true << 0LL << true;
        QTest::newRow("the scheme, seconds after the lock")
            << QStringLiteral("system.conf.backup") << true << 5LL << true;
        QTest::newRow("the scheme, no crashed write")
            << QStringLiteral("system.conf.qWeRtY") << false << 0LL << false;
        QTest::newRow("the scheme, before the lock")
            << QStringLiteral("system.conf.backup") << true << -60LL << false;
        QTest::newRow("the scheme, long after the lock")
            << QStringLiteral("system.conf.backup") << true << 600LL << false;
        QTest::newRow("digits in the name") << QStringLiteral("system.conf.old123") << true << 0LL << false;
        QTest::newRow("seven letters") << QStringLiteral("system.conf.backups") << true << 0LL << false;
        QTest::newRow("five letters") << QStringLiteral("system.conf.saved") << true << 0LL << false;
        QTest::newRow("another file's") << QStringLiteral("other.conf.qWeRtY") << true << 0LL << false;
    }
    void onlyWhatACrashedWriteLeftIsTakenForItsTemporaryFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, lockLeft);
        QFETCH(qint64, writtenAt);
        QFETCH(bool, removed);
        const QDateTime locked = QDateTime::currentDateTime().addSecs(-3600);
        if (lockLeft)
            QVERIFY(Touch(lock, "12345\nbolthold\nhost\n", locked));
        const QString path = dir->filePath(name);
        QVERIFY(Touch(path, "[system]\nroot=user's\n", locked.addSecs(writtenAt)));
        QSettings settings(file, QSettings::IniFormat);
        QtSettingsStore store(settings);
        QCOMPARE(store.ClearLeftovers(), std::nullopt);
        QCOMPARE(QFileInfo::exists(path), !removed);
        QVERIFY(!QFileInfo::exists(lock));
        QCOMPARE(OnDisk(file, keys::Password), std::string("before"));
    }

    // Beside a crashed write's lock, what has the scheme's name but is no file of the user's own
    // (a folder, a link) is no temporary file of the store either.
    void notAFileOfTheSchemeIsKept()
    {
        const QDateTime locked = QDateTime::currentDateTime().addSecs(-3600);
        QVERIFY(Touch(lock, "12345\n", locked));
        const QString folder = dir->filePath(QStringLiteral("system.conf.qWeRtY"));
        QVERIFY(QDir().mkdir(folder));
        const QString target = dir->filePath(QStringLiteral("target"));
        QVERIFY(Touch(target, "kept", locked));
        const QString link = dir->filePath(QStringLiteral("system.conf.aSdFgH"));
        QVERIFY(QFile::link(target, link));
        QSettings settings(file, QSettings::IniFormat);
        QtSettingsStore store(settings);
        QCOMPARE(store.ClearLeftovers(), std::nullopt);
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(Content(target), QByteArray("kept"));
    }
};

QTEST_GUILESS_MAIN(SettingsLeftoversTest)
#include "tst_settings_leftovers.moc"
