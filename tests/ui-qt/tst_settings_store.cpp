// The settings store keeps sealed text, which may hold any byte, so every value must come back
// exactly, also to a new reader of the file, and a write must be on disk (or reported as failed)
// before the caller goes on. A store it cannot read, or a value it did not write, reads as
// unreadable, never as empty. Every read sees the file as it is now, also when another process wrote
// it; the file and its folder are the user's alone; and what is not a file there is refused at once.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <bolthold/core/SettingsKeys.h>
#include <bolthold/core/Texts.h>
#include <bolthold/platform/qt/SettingsStore.h>

#include "UiTestKit.h"

using bolthold::platform::QtSettingsStore;
namespace keys = bolthold::core::keys;
namespace texts = bolthold::core::texts;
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

// The permission bits of path in octal, as ls and chmod show them.
QString Mode(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("<missing>");
    return QStringLiteral("0") + QString::number(info.st_mode & 07777, 8);
}

QString Octal(int mode)
{
    return QStringLiteral("0") + QString::number(mode, 8);
}

// Another process writes (or, without a value, removes) one value of file through the real store,
// as another copy of the program would. Its exit status.
int OtherProcess(const QString& file, std::string_view key, std::optional<std::string_view> value)
{
    QStringList arguments{file, QString::fromUtf8(key.data(), qsizetype(key.size()))};
    if (value)
        arguments << QString::fromLatin1(value->data(), qsizetype(value->size()));
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    helper.start(QStringLiteral(SETTINGS_HELPER), arguments);
    if (!helper.waitForFinished(30000) || helper.exitStatus() != QProcess::NormalExit)
        return -1;
    return helper.exitCode();
}

// Sets the process's umask for its lifetime.
class Umask
{
public:
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t previous_;
};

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

    // Two copies on one file (the running one, and one started from elsewhere): every read of the
    // first sees what the other wrote or removed meanwhile, and its own writes keep the other's.
    void everyReadSeesWhatAnotherProcessWrote()
    {
        QSettings settings(file_, QSettings::IniFormat);
        QtSettingsStore store(settings);
        QVERIFY(store.Write(keys::LockedFolder, "first"));
        QCOMPARE(store.Read(keys::LockedFolder), Value("first"));
        QCOMPARE(store.Read(keys::LockLocation), Value(std::string{}));

        QCOMPARE(OtherProcess(file_, keys::LockedFolder, "written by another copy"), 0);
        QCOMPARE(OtherProcess(file_, keys::LockLocation, "/somewhere"), 0);
        QCOMPARE(store.Read(keys::LockedFolder), Value("written by another copy"));
        QCOMPARE(store.Read(keys::LockLocation), Value("/somewhere"));

        QCOMPARE(OtherProcess(file_, keys::LockLocation, std::nullopt), 0);
        QCOMPARE(store.Read(keys::LockLocation), Value(std::string{}));
        QVERIFY(store.Write(keys::Password, "mine"));
        QCOMPARE(ReadFresh(keys::LockedFolder), Value("written by another copy"));
        QCOMPARE(ReadFresh(keys::LockLocation), Value(std::string{}));
        QCOMPARE(ReadFresh(keys::Password), Value("mine"));
    }

    // The settings hold the password verifier and the locked folder's path: only their owner may
    // read them, whatever the umask, and a folder or file found wider is narrowed at the next write.
    void fileAndFolderAreTheUsersAlone_data()
    {
        QTest::addColumn<int>("creationMask");
        QTest::addColumn<int>("folderFound"); // 0: no folder yet
        QTest::addColumn<int>("fileFound");   // 0: no file yet
        QTest::addColumn<int>("folderAfter");
        QTest::addColumn<int>("fileAfter");
        QTest::newRow("made new, umask 022") << 022 << 0 << 0 << 0700 << 0600;
        QTest::newRow("made new, umask 000") << 000 << 0 << 0 << 0700 << 0600;
        QTest::newRow("made new, umask 077") << 077 << 0 << 0 << 0700 << 0600;
        QTest::newRow("file made new in a folder open to all") << 022 << 0755 << 0 << 0700 << 0600;
        QTest::newRow("both found open to all") << 022 << 0777 << 0666 << 0700 << 0600;
        QTest::newRow("both found open to the group") << 002 << 0750 << 0640 << 0700 << 0600;
        QTest::newRow("already private") << 022 << 0700 << 0600 << 0700 << 0600;
    }
    void fileAndFolderAreTheUsersAlone()
    {
        QFETCH(int, creationMask);
        QFETCH(int, folderFound);
        QFETCH(int, fileFound);
        QFETCH(int, folderAfter);
        QFETCH(int, fileAfter);
        const QString folder = QFileInfo(file_).absolutePath();
        if (folderFound != 0) {
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderFound)), 0);
        }
        if (fileFound != 0) {
            QVERIFY(WriteFile(file_, "[system]\nroot=before\n"));
            QCOMPARE(::chmod(QFile::encodeName(file_).constData(), mode_t(fileFound)), 0);
        }
        {
            const Umask mask{mode_t(creationMask)};
            QSettings settings(file_, QSettings::IniFormat);
            QtSettingsStore store(settings);
            QVERIFY(store.Write(keys::LockedFolder, "k"));
            QCOMPARE(Mode(folder), Octal(folderAfter));
            QCOMPARE(Mode(file_), Octal(fileAfter));
            QVERIFY(store.Write(keys::LockedFolder, "k2")); // every later write keeps it so
            QCOMPARE(Mode(file_), Octal(fileAfter));
        }
        QCOMPARE(ReadFresh(keys::LockedFolder), Value("k2"));
        QCOMPARE(ReadFresh(keys::Password), Value(fileFound != 0 ? "before" : ""));
    }

    // What is not a file at the settings' path (put there while the program runs) is never opened:
    // reads say the store is unreadable and writes fail, at once (a FIFO would block an open for
    // good), and it stays as it was.
    void notAFileAtThePathIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("symbolic link to a FIFO") << QStringLiteral("link to fifo");
        QTest::newRow("socket") << QStringLiteral("socket");
        QTest::newRow("folder") << QStringLiteral("folder");
    }
    void notAFileAtThePathIsRefusedAtOnce()
    {
        QFETCH(QString, kind);
        QSettings settings(file_, QSettings::IniFormat);
        QtSettingsStore store(settings);
        QVERIFY(store.Write(keys::Password, "before"));
        QCOMPARE(store.Read(keys::Password), Value("before"));

        QVERIFY(QFile::remove(file_));
        const QByteArray path = QFile::encodeName(file_);
        QLocalServer server;
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (kind == QLatin1String("link to fifo")) {
            const QByteArray fifo = QFile::encodeName(sandbox_->Path(QStringLiteral("a fifo")));
            QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
            QCOMPARE(::symlink(fifo.constData(), path.constData()), 0);
        } else if (kind == QLatin1String("socket")) {
            QVERIFY2(server.listen(file_), qPrintable(server.errorString()));
        } else {
            QVERIFY(QDir().mkdir(file_));
        }
        QCOMPARE(store.Read(keys::Password), Value());
        QCOMPARE(store.Read(keys::LockedFolder), Value());
        QVERIFY(!store.Write(keys::LockedFolder, "k"));
        QVERIFY(!store.Remove(keys::Password));
        const QFileInfo after(file_);
        QVERIFY(after.exists() && !after.isFile());
    }

    // The program's settings are where QSettings keeps organisation Bolthold's "system" settings, so
    // the guard beside them and the store agree with earlier versions on the file.
    void theSettingsFileIsWhereQSettingsKeepsIt()
    {
        const QSettings native(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Bolthold"),
                               QStringLiteral("system"));
        QCOMPARE(bolthold::platform::SettingsFilePath(), native.fileName());
        QCOMPARE(bolthold::platform::SettingsFilePath(),
                 sandbox_->Path(QStringLiteral("config/Bolthold/system.conf")));
    }

    // At start, before anything opens the file: the folder is made (each missing one on the way
    // too) or narrowed for the user alone, and so is the file; what is not a file or not a folder
    // where they go is said and left as it is, and nothing that could block is opened.
    void preparingTheSettingsFolder_data()
    {
        QTest::addColumn<QString>("found");       // what stands there before
        QTest::addColumn<QString>("problemPath"); // "": none; "file" or "folder"
        QTest::addColumn<std::string>("reason");
        QTest::newRow("nothing yet") << "nothing"
                                     << "" << std::string();
        QTest::newRow("open folder and file") << "open"
                                              << "" << std::string();
        QTest::newRow("a FIFO at the file's name") << "fifo"
                                                   << "file" << std::string(texts::NotAFile);
        QTest::newRow("a socket at the file's name") << "socket"
                                                     << "file" << std::string(texts::NotAFile);
        QTest::newRow("a folder at the file's name") << "folder"
                                                     << "file" << std::string(texts::NotAFile);
        QTest::newRow("a file at the folder's name") << "file for folder"
                                                     << "folder" << std::string(texts::NotAFolder);
    }
    void preparingTheSettingsFolder()
    {
        QFETCH(QString, found);
        QFETCH(QString, problemPath);
        QFETCH(std::string, reason);
        const QString config = sandbox_->Path(QStringLiteral("config"));
        QVERIFY(QDir(config).removeRecursively()); // made again, with its parent
        const QString folder = QFileInfo(file_).absolutePath();
        QLocalServer server;
        const QByteArray path = QFile::encodeName(file_);
        if (found == "file for folder") {
            QVERIFY(WriteFile(folder, "in the way"));
        } else if (found != "nothing") {
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        }
        if (found == "open") {
            QVERIFY(WriteFile(file_, "[system]\nroot=r\n"));
            QCOMPARE(::chmod(path.constData(), 0644), 0);
        } else if (found == "fifo") {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (found == "socket") {
            QVERIFY(server.listen(file_));
        } else if (found == "folder") {
            QVERIFY(QDir().mkdir(file_));
        }
        const Umask mask{022};
        const auto problem = bolthold::platform::PrepareSettingsFolder(file_);
        if (problemPath.isEmpty()) {
            QVERIFY2(!problem, problem ? problem->reason.c_str() : "");
            if (found == "nothing")
                QCOMPARE(Mode(config), QStringLiteral("0700")); // made by it; one found is not its own
            QCOMPARE(Mode(folder), QStringLiteral("0700"));
            QCOMPARE(Mode(file_), found == "open" ? QStringLiteral("0600") : QStringLiteral("<missing>"));
            return;
        }
        QVERIFY(problem);
        QCOMPARE(problem->path, problemPath == "file" ? file_ : folder);
        QCOMPARE(problem->reason, reason);
        QVERIFY(QFileInfo::exists(problem->path)); // left as it was
        QVERIFY(!QFileInfo(problem->path).isFile() || found == "file for folder");
    }
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "tst_settings_store.moc"
