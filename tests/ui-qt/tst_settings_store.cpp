// The settings store keeps sealed text, which may hold any byte, so every value must come back
// exactly and a write must be on disk (or reported as failed) before the caller goes on.
#include <algorithm>
#include <optional>
#include <string>

#include <QtGlobal>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <bolthold/platform/SettingsStore.h>

using bolthold::platform::QtSettingsStore;

Q_DECLARE_METATYPE(std::string)

namespace {

std::string AllBytes()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

// Sealed text often starts with bytes an INI reader treats specially; try them at every end.
std::string Bytes(std::initializer_list<int> codes)
{
    std::string bytes;
    for (const int c : codes)
        bytes.push_back(static_cast<char>(c));
    return bytes;
}

} // namespace

class SettingsStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        dir_.emplace();
        QVERIFY(dir_->isValid());
        file_ = dir_->filePath(QStringLiteral("system.conf"));
    }
    void cleanup() { dir_.reset(); }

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
    }
    void roundTrip()
    {
        QFETCH(std::string, value);
        {
            QSettings settings(file_, QSettings::IniFormat);
            QtSettingsStore store(settings);
            QVERIFY(store.Write(QStringLiteral("root"), value));
            QCOMPARE(store.Read(QStringLiteral("root")), value);
        }
        // A fresh reader of the file proves the value reached the disk intact.
        QSettings again(file_, QSettings::IniFormat);
        QtSettingsStore store(again);
        QCOMPARE(store.Read(QStringLiteral("root")), value);
        QCOMPARE(store.ReadChecked(QStringLiteral("root")), std::optional<std::string>(value));
    }

    void keysLiveInSectionSystem()
    {
        {
            QSettings settings(file_, QSettings::IniFormat);
            QtSettingsStore store(settings);
            QVERIFY(store.Write(QStringLiteral("root"), "r"));
            QVERIFY(store.Write(QStringLiteral("registry key"), "k"));
        }
        QSettings raw(file_, QSettings::IniFormat);
        QCOMPARE(raw.childGroups(), QStringList{QStringLiteral("system")});
        QCOMPARE(raw.value(QStringLiteral("system/root")).toString(), QStringLiteral("r"));
        QCOMPARE(raw.value(QStringLiteral("system/registry key")).toString(), QStringLiteral("k"));
    }

    void missingIsEmpty()
    {
        QSettings settings(file_, QSettings::IniFormat);
        QtSettingsStore store(settings);
        QCOMPARE(store.Read(QStringLiteral("root")), std::string{});
        QCOMPARE(store.ReadChecked(QStringLiteral("root")), std::optional<std::string>(std::string{}));
    }

    void removeDeletesOnlyThatKey()
    {
        {
            QSettings settings(file_, QSettings::IniFormat);
            QtSettingsStore store(settings);
            QVERIFY(store.Write(QStringLiteral("root"), "r"));
            QVERIFY(store.Write(QStringLiteral("registry key"), "k"));
            QVERIFY(store.Remove(QStringLiteral("root")));
            // Removing what is not there is no failure.
            QVERIFY(store.Remove(QStringLiteral("root")));
        }
        QSettings again(file_, QSettings::IniFormat);
        QtSettingsStore store(again);
        QCOMPARE(store.Read(QStringLiteral("root")), std::string{});
        QCOMPARE(store.Read(QStringLiteral("registry key")), std::string("k"));
    }

    void writeFailsWhenSyncFails()
    {
        // The settings file's folder cannot be made: a plain file holds its name. This fails for
        // root too, unlike a read-only folder.
        const QString blocker = dir_->filePath(QStringLiteral("blocker"));
        QVERIFY(MakeFile(blocker));
        QSettings settings(blocker + QStringLiteral("/system.conf"), QSettings::IniFormat);
        QtSettingsStore store(settings);
        QVERIFY(!store.Write(QStringLiteral("root"), "sealed"));
        QVERIFY(!QFileInfo::exists(blocker + QStringLiteral("/system.conf")));
    }

    void writeWorksAgainAfterAFailure()
    {
        // QSettings keeps reporting its first error; the store must not.
        const QString blocker = dir_->filePath(QStringLiteral("blocker"));
        QVERIFY(MakeFile(blocker));
        QSettings settings(blocker + QStringLiteral("/system.conf"), QSettings::IniFormat);
        QtSettingsStore store(settings);
        QVERIFY(!store.Write(QStringLiteral("root"), "first"));
        QVERIFY(QFile::remove(blocker));
        QVERIFY(QDir().mkpath(blocker));
        QVERIFY(store.Write(QStringLiteral("root"), "second"));
        QCOMPARE(store.ReadChecked(QStringLiteral("root")), std::optional<std::string>("second"));
        QVERIFY(store.Remove(QStringLiteral("root")));
        QSettings again(blocker + QStringLiteral("/system.conf"), QSettings::IniFormat);
        QVERIFY(!again.contains(QStringLiteral("system/root")));
    }

    void writeFailsInReadOnlyFolder()
    {
#ifdef Q_OS_UNIX
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
#else
        QSKIP("folder permissions are POSIX only");
#endif
        const QString folder = dir_->filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QSettings settings(folder + QStringLiteral("/system.conf"), QSettings::IniFormat);
        QtSettingsStore store(settings);
        const bool written = store.Write(QStringLiteral("root"), "sealed");
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!written);
    }

    void aValueThatIsNotTextCannotBeRead()
    {
        QFile file(file_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[system]\nroot=one, two\n");
        file.close();
        QSettings settings(file_, QSettings::IniFormat);
        QtSettingsStore store(settings);
        QCOMPARE(store.ReadChecked(QStringLiteral("root")), std::optional<std::string>());
        QCOMPARE(store.Read(QStringLiteral("root")), std::string{});
    }

private:
    // A plain file where the settings file's folder should be: no one, root included, can write there.
    static bool MakeFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    }

    std::optional<QTemporaryDir> dir_;
    QString file_;
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "tst_settings_store.moc"
