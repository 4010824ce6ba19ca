// What a crash leaves beside the settings file must never freeze the next start or the next write:
// a lock file the running copy does not hold is stale and goes at once, the store's own temporary
// files go at start, and a lock path that can never be taken (a folder) fails writes at once and
// writes nothing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <bolthold/core/SettingsKeys.h>
#include <bolthold/platform/qt/SettingsStore.h>

using bolthold::platform::QtSettingsStore;
namespace keys = bolthold::core::keys;

namespace {

bool Touch(const QString& path, const QByteArray& content = {})
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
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

    void temporaryFilesOfACrashAreRemovedAtStart()
    {
        const QStringList leftovers{QStringLiteral("system.conf.a1B2c3"),
                                    QStringLiteral("system.conf.ZZZZZZ")};
        const QStringList kept{QStringLiteral("system.conf.bak"), QStringLiteral("system.conf.backup1"),
                               QStringLiteral("notes.txt"), QStringLiteral("other.conf.a1B2c3")};
        for (const QString& name : leftovers + kept)
            QVERIFY(Touch(dir->filePath(name), "x"));
        QSettings settings(file, QSettings::IniFormat);
        QtSettingsStore store(settings);
        QCOMPARE(store.ClearLeftovers(), std::nullopt);
        for (const QString& name : leftovers)
            QVERIFY2(!QFileInfo::exists(dir->filePath(name)), qPrintable(name));
        for (const QString& name : kept)
            QVERIFY2(QFileInfo::exists(dir->filePath(name)), qPrintable(name));
        QCOMPARE(OnDisk(file, keys::Password), std::string("before"));
    }
};

QTEST_GUILESS_MAIN(SettingsLeftoversTest)
#include "tst_settings_leftovers.moc"
