// The settings store keeps sealed text, which may hold any byte, so every value must come back
// exactly, also to a new reader of the file, and a write must be on disk (or reported as failed)
// before the caller goes on. A store it cannot read, or a value it did not write, reads as
// unreadable, never as empty.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <bolthold/core/SettingsKeys.h>
#include <bolthold/platform/qt/SettingsStore.h>

#include "UiTestKit.h"

using bolthold::platform::QtSettingsStore;
namespace keys = bolthold::core::keys;
using Value = std::optional<std::string>;

namespace {

std::string AllBytes()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

std::string Bytes(std::initializer_list<int> codes)
{
    std::string bytes;
    for (const int c : codes)
        bytes.push_back(static_cast<char>(c));
    return bytes;
}

bool WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

namespace QTest {
// Readable failure output: the bytes escaped, or that the value could not be read.
template <> inline char* toString(const Value& value)
{
    if (!value)
        return qstrdup("<unreadable>");
    return toPrettyCString(value->data(), static_cast<qsizetype>(value->size()));
}
} // namespace QTest

class SettingsStoreTest : public QObject
{
    Q_OBJECT

private:
    std::optional<bolthold::uitest::Sandbox> sandbox_;
    QString file_;

    // What a new start of the program reads.
    Value ReadFresh(std::string_view key) const
    {
        QSettings settings(file_, QSettings::IniFormat);
        const QtSettingsStore store(settings);
        return store.Read(key);
    }

private slots:
    void init()
    {
        sandbox_.emplace();
        QVERIFY(sandbox_->valid());
        file_ = sandbox_->Path(QStringLiteral("config/Bolthold/system.conf"));
    }
    void cleanup() { sandbox_.reset(); }

    void roundTrip_data()
    {
        QTest::addColumn<std::string>("value");
        QTest::newRow("every byte 0..255") << AllBytes();
        std::string reversed = AllBytes();
        std::reverse(reversed.begin(), reversed.end());
        QTest::newRow("every byte 255..0") << reversed;
        QTest::newRow("empty") << std::string{};
        QTest::newRow("nul only") << Bytes({0});
        QTest::newRow("leading @") << std::string("@ByteArray(abc)");
        QTest::newRow("leading @Invalid") << std::string("@Invalid()");
        QTest::newRow("commas") << std::string("a, b,c");
        QTest::newRow("outer spaces") << std::string("  spaced  ");
        QTest::newRow("quotes and backslashes") << std::string("\"q\\\" \\\\ \\x41");
        QTest::newRow("ini syntax") << std::string("[system]\nroot=x ; comment\r\n# not");
        QTest::newRow("high bytes at the ends") << Bytes({0xFF, 'a', 0x80, 0xA0, 0x00, 0xFE});
        QTest::newRow("utf-8 looking bytes") << std::string("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82");
        QTest::newRow("long") << std::string(100000, '\x9C');
    }
    void roundTrip()
    {
        QFETCH(std::string, value);
        {
            QSettings settings(file_, QSettings::IniFormat);
            QtSettingsStore store(settings);
            QVERIFY(store.Write(keys::Password, value));
            QCOMPARE(store.Read(keys::Password), Value(value));
        }
        // A new reader of the file proves the value reached the disk intact.
        QCOMPARE(ReadFresh(keys::Password), Value(value));
    }

    // Every key, each in section "system" under its own name, none disturbing another.
    void keysLiveInSectionSystem()
    {
        {
            QSettings settings(file_, QSettings::IniFormat);
            QtSettingsStore store(settings);
            for (const std::string_view key : keys::All)
                QVERIFY(store.Write(key, std::string(key) + "-value"));
        }
        QSettings raw(file_, QSettings::IniFormat);
        QCOMPARE(raw.childGroups(), QStringList{QStringLiteral("system")});
        QCOMPARE(raw.value(QStringLiteral("system/root")).toString(), QStringLiteral("root-value"));
        QCOMPARE(raw.value(QStringLiteral("system/registry key")).toString(),
                 QStringLiteral("registry key-value"));
        QCOMPARE(raw.value(QStringLiteral("system/lock location")).toString(),
                 QStringLiteral("lock location-value"));
        for (const std::string_view key : keys::All)
            QCOMPARE(ReadFresh(key), Value(std::string(key) + "-value"));
    }

    void missingIsEmpty()
    {
        QSettings settings(file_, QSettings::IniFormat);
        const QtSettingsStore store(settings);
        for (const std::string_view key : keys::All)
            QCOMPARE(store.Read(key), Value(std::string{}));
        QVERIFY(!QFileInfo::exists(file_)); // reading makes no file
    }

    void removeDeletesOnlyThatKey()
    {
        {
            QSettings settings(file_, QSettings::IniFormat);
            QtSettingsStore store(settings);
            QVERIFY(store.Write(keys::Password, "r"));
            QVERIFY(store.Write(keys::LockedFolder, "k"));
            QVERIFY(store.Remove(keys::Password));
            // Removing what is not there is no failure.
            QVERIFY(store.Remove(keys::Password));
        }
        QCOMPARE(ReadFresh(keys::Password), Value(std::string{}));
        QCOMPARE(ReadFresh(keys::LockedFolder), Value("k"));
        QSettings raw(file_, QSettings::IniFormat);
        QVERIFY(!raw.contains(QStringLiteral("system/root")));
    }

    // The settings file's folder cannot be made: a plain file holds its name. This fails for root
    // too, unlike a read-only folder.
    void writeFailsWhenSyncFails_data()
    {
        QTest::addColumn<std::string>("value");
        QTest::newRow("a sealed value") << std::string("sealed");
        QTest::newRow("an empty value, as when a record is cleared") << std::string();
    }
    void writeFailsWhenSyncFails()
    {
        QFETCH(std::string, value);
        const QString blocker = sandbox_->Path(QStringLiteral("blocker"));
        QVERIFY(WriteFile(blocker, "in the way"));
        const QString file = blocker + QStringLiteral("/system.conf");
        QSettings settings(file, QSettings::IniFormat);
        QtSettingsStore store(settings);
        QVERIFY(!store.Write(keys::LockedFolder, value));
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(ReadFile(blocker), QByteArray("in the way"));
    }

    void writeWorksAgainAfterAFailure()
    {
        // QSettings keeps reporting its first error; the store must not.
        const QString blocker = sandbox_->Path(QStringLiteral("blocker"));
        QVERIFY(WriteFile(blocker, {}));
        QSettings settings(blocker + QStringLiteral("/system.conf"), QSettings::IniFormat);
        QtSettingsStore store(settings);
        QVERIFY(!store.Write(keys::Password, "first"));
        QVERIFY(QFile::remove(blocker));
        QVERIFY(QDir().mkpath(blocker));
        QVERIFY(store.Write(keys::Password, "second"));
        QCOMPARE(store.Read(keys::Password), Value("second"));
        QVERIFY(store.Remove(keys::Password));
        QSettings again(blocker + QStringLiteral("/system.conf"), QSettings::IniFormat);
        QVERIFY(!again.contains(QStringLiteral("system/root")));
    }

    // A value this store did not write is unreadable, and so is every value of a file that cannot be
    // read; a value that was not asked for stays readable.
    void notWrittenByThisStore_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("othersReadable"); // the other keys still read
        QTest::newRow("a list") << QByteArray("[system]\nroot=one, two\nregistry%20key=k\n") << true;
        QTest::newRow("text beyond Latin-1")
            << QByteArray("[system]\nroot=\xE5\xAF\x86\nregistry%20key=k\n") << true;
        QTest::newRow("file that cannot be read")
            << QByteArray("[system\nroot=x\nregistry%20key=k\n") << false;
    }
    void notWrittenByThisStore()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, othersReadable);
        QVERIFY(WriteFile(file_, content));
        QSettings settings(file_, QSettings::IniFormat);
        const QtSettingsStore store(settings);
        QCOMPARE(store.Read(keys::Password), Value());
        QCOMPARE(store.Read(keys::LockedFolder), othersReadable ? Value("k") : Value());
        QCOMPARE(store.Read(keys::LockLocation), othersReadable ? Value(std::string{}) : Value());
        // Damaged where the file can be read, the whole store unreadable where it cannot.
        QCOMPARE(store.IsForeign(keys::Password), othersReadable);
        QVERIFY(!store.IsForeign(keys::LockedFolder));
        QVERIFY(!store.IsForeign(keys::LockLocation));
        QCOMPARE(ReadFile(file_), content); // reading changes nothing
    }

    // Lock refuses the folders that hold it.
    void locationIsTheSettingsFile()
    {
        QSettings settings(file_, QSettings::IniFormat);
        const QtSettingsStore store(settings);
        QCOMPARE(store.Location(),
                 std::optional(std::filesystem::path(QFileInfo(file_).absoluteFilePath().toStdString())));
    }
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "tst_settings_store.moc"
