// One copy per user's settings. The lock beside the settings is met by every copy on them, whatever
// folder it listens in; the kernel lets it go when its holder ends, killed or not; and a lock that
// cannot be taken is told apart from one that another copy holds, with the reason. A later copy
// takes only the running copy's answer for it: nobody there, silence or another answer is not. The
// socket goes to the runtime folder only when that folder is the user's alone.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <bolthold/core/Texts.h>
#include <bolthold/platform/qt/SingleInstance.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace texts = bolthold::core::texts;
using bolthold::platform::SingleInstance;
using Guard = SingleInstance::Guard;

namespace {

const char* Name(Guard guard)
{
    switch (guard) {
    case Guard::Taken:
        return "Taken";
    case Guard::HeldByAnother:
        return "HeldByAnother";
    case Guard::Unavailable:
        return "Unavailable";
    }
    return "?";
}

// Asks the running copy from another thread, as a later copy would from its own process, while this
// thread's event loop serves the running copy.
bool Ask(const SingleInstance& later)
{
    bool answered = false;
    std::unique_ptr<QThread> asker(QThread::create([&] { answered = later.AskRunningCopyToShow(); }));
    asker->start();
    if (!QTest::qWaitFor([&] { return asker->isFinished(); }, 20000))
        qFatal("the question was never answered nor given up");
    asker->wait();
    return answered;
}

// Sets or clears an environment variable for its lifetime.
class Environment
{
public:
    Environment(const char* name, const std::optional<QByteArray>& value) : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            previous_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~Environment()
    {
        if (previous_)
            qputenv(name_, *previous_);
        else
            qunsetenv(name_);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> previous_;
};

} // namespace

namespace QTest {
template <> inline char* toString(const Guard& guard)
{
    return qstrdup(Name(guard));
}
} // namespace QTest

class SingleInstanceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString settings_; // the settings folder
    QString runtime_;  // a private runtime folder

    // A folder below the test's own, for the user alone.
    QString Folder(const QString& name) const
    {
        const QString path = dir_->filePath(name);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString Lock() const { return QDir(settings_).filePath(QStringLiteral("bolthold.lock")); }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        settings_ = Folder(QStringLiteral("config/Bolthold"));
        runtime_ = Folder(QStringLiteral("runtime"));
    }
    void cleanup()
    {
        QFile::setPermissions(settings_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        dir_.reset();
    }

    // Every copy on the same settings meets the first one's lock, wherever it listens; copies on
    // other settings do not.
    void copiesOnTheSameSettingsMeet_data()
    {
        QTest::addColumn<QString>("lockFolder");   // the second copy's
        QTest::addColumn<QString>("socketFolder"); // the second copy's
        QTest::addColumn<Guard>("second");
        QTest::newRow("same settings, same runtime folder") << "config/Bolthold"
                                                            << "runtime" << Guard::HeldByAnother;
        QTest::newRow("same settings, another runtime folder") << "config/Bolthold"
                                                               << "runtime2" << Guard::HeldByAnother;
        QTest::newRow("same settings, no runtime folder") << "config/Bolthold"
                                                          << "config/Bolthold" << Guard::HeldByAnother;
        QTest::newRow("other settings, same runtime folder") << "config2/Bolthold"
                                                             << "runtime" << Guard::Taken;
    }
    void copiesOnTheSameSettingsMeet()
    {
        QFETCH(QString, lockFolder);
        QFETCH(QString, socketFolder);
        QFETCH(Guard, second);
        SingleInstance first(settings_, runtime_);
        QCOMPARE(first.Acquire(), Guard::Taken);
        SingleInstance later(Folder(lockFolder), Folder(socketFolder));
        QCOMPARE(later.Acquire(), second);
        QVERIFY(QFileInfo(Lock()).isFile());
        QCOMPARE(first.Problem(), std::string());
    }

    // The lock goes with its holder, however the holder ends: closed, or killed (a process of its
    // own holds it here, as another copy would).
    void theLockGoesWithItsHolder()
    {
        {
            SingleInstance first(settings_, runtime_);
            QCOMPARE(first.Acquire(), Guard::Taken);
        }
        QVERIFY(QFileInfo(Lock()).isFile()); // the file stays, the lock does not
        const QByteArray lock = QFile::encodeName(Lock());
        const pid_t holder = ::fork();
        QVERIFY(holder >= 0);
        if (holder == 0) {
            const int file = ::open(lock.constData(), O_RDWR);
            if (file < 0 || ::flock(file, LOCK_EX) != 0)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        const bool held = QTest::qWaitFor(
            [this] {
                SingleInstance probe(settings_, runtime_);
                return probe.Acquire() == Guard::HeldByAnother;
            },
            10000);
        ::kill(holder, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(holder, &status, 0), holder);
        QVERIFY(held);
        SingleInstance next(settings_, runtime_);
        QCOMPARE(next.Acquire(), Guard::Taken);
    }

    // A program the running copy starts (the browser, say) may outlive it; it must not keep the lock,
    // or no copy could start until that program ends.
    void aProgramItStartsDoesNotKeepTheLock()
    {
        QProcess browser;
        {
            SingleInstance first(settings_, runtime_);
            QCOMPARE(first.Acquire(), Guard::Taken);
            browser.start(QStringLiteral("sleep"), {QStringLiteral("60")});
            QVERIFY2(browser.waitForStarted(), qPrintable(browser.errorString()));
        }
        SingleInstance next(settings_, runtime_);
        QCOMPARE(next.Acquire(), Guard::Taken);
        browser.kill();
        browser.waitForFinished();
    }

    // What keeps the lock from being taken is said, never taken for a running copy; nothing at the
    // lock's name is opened but a plain file (a FIFO there must not block), nor changed.
    void aLockThatCannotBeTakenSaysWhy_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<std::string>("problem");
        QTest::newRow("a folder at its name") << "folder" << std::string(texts::NotAFile);
        QTest::newRow("a FIFO at its name") << "fifo" << std::string(texts::NotAFile);
        QTest::newRow("a link to a file at its name") << "link" << std::string(texts::NotAFile);
        QTest::newRow("a link to nowhere at its name") << "dangling link" << std::string(texts::NotAFile);
        QTest::newRow("no settings folder") << "no folder" << std::string("No such file or directory");
        QTest::newRow("a settings folder the user may not write to")
            << "read-only folder" << std::string("Permission denied");
    }
    void aLockThatCannotBeTakenSaysWhy()
    {
        QFETCH(QString, obstacle);
        QFETCH(std::string, problem);
        const QByteArray lock = QFile::encodeName(Lock());
        const QString elsewhere = dir_->filePath(QStringLiteral("elsewhere"));
        if (obstacle == "folder") {
            QVERIFY(QDir().mkdir(Lock()));
        } else if (obstacle == "fifo") {
            QCOMPARE(::mkfifo(lock.constData(), 0600), 0);
        } else if (obstacle == "link") {
            QFile file(elsewhere);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QVERIFY(QFile::link(elsewhere, Lock()));
        } else if (obstacle == "dangling link") {
            QVERIFY(QFile::link(elsewhere, Lock()));
        } else if (obstacle == "no folder") {
            QVERIFY(QDir(settings_).removeRecursively());
        } else {
            if (::geteuid() == 0)
                QSKIP("root may write to any folder");
            QVERIFY(QFile::setPermissions(settings_, QFile::ReadOwner | QFile::ExeOwner));
        }
        SingleInstance guard(settings_, runtime_);
        QCOMPARE(guard.Acquire(), Guard::Unavailable);
        QCOMPARE(guard.Problem(), problem);
        QCOMPARE(guard.LockPath(), Lock());
        if (obstacle == "fifo") {
            struct stat info
            {
            };
            QVERIFY(::lstat(lock.constData(), &info) == 0 && S_ISFIFO(info.st_mode));
        }
        if (obstacle == "link")
            QCOMPARE(QFileInfo(elsewhere).size(), 0); // nothing written through the link
        QVERIFY(!QFileInfo::exists(elsewhere) || obstacle == "link");
    }

    // A later copy on the same settings and in the same folder brings the running one forward.
    void aLaterCopyBringsTheRunningOneForward_data()
    {
        QTest::addColumn<bool>("runtimeFolder"); // false: both listen in the settings folder
        QTest::newRow("in the runtime folder") << true;
        QTest::newRow("without a runtime folder") << false;
    }
    void aLaterCopyBringsTheRunningOneForward()
    {
        QFETCH(bool, runtimeFolder);
        const QString socketFolder = runtimeFolder ? runtime_ : settings_;
        SingleInstance first(settings_, socketFolder);
        QCOMPARE(first.Acquire(), Guard::Taken);
        QSignalSpy shown(&first, &SingleInstance::showRequested);
        SingleInstance later(settings_, socketFolder);
        QCOMPARE(later.Acquire(), Guard::HeldByAnother);
        QVERIFY(Ask(later));
        QCOMPARE(shown.count(), 1);
        QVERIFY(Ask(later)); // and again, every time
        QCOMPARE(shown.count(), 2);
    }

    // The running copy comes forward only for the request it knows.
    void theRunningCopyHeedsOnlyItsRequest_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("shown");
        QTest::newRow("show") << QByteArray("show\n") << 1;
        QTest::newRow("something else") << QByteArray("open the door\n") << 0;
        QTest::newRow("show, then more") << QByteArray("show and more\n") << 0;
        QTest::newRow("a long line") << QByteArray(1000, 's') << 0;
    }
    void theRunningCopyHeedsOnlyItsRequest()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, shown);
        SingleInstance first(settings_, runtime_);
        QCOMPARE(first.Acquire(), Guard::Taken);
        QSignalSpy requested(&first, &SingleInstance::showRequested);
        QLocalSocket client;
        client.connectToServer(QDir(runtime_).filePath(QStringLiteral("bolthold.socket")));
        QVERIFY(client.waitForConnected(5000));
        client.write(request);
        QVERIFY(client.waitForBytesWritten(5000));
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 10000); // it hangs up
        QCOMPARE(requested.count(), shown);
        QCOMPARE(client.readAll(), shown == 1 ? QByteArray("shown\n") : QByteArray());
    }

    // Nothing but the running copy's answer is taken for it: when nobody listens, when what listens
    // says nothing, hangs up, or says something else, the later copy knows it was not heard.
    void onlyTheRunningCopysAnswerCounts_data()
    {
        QTest::addColumn<QString>("listener");
        QTest::newRow("nobody listens") << "none";
        QTest::newRow("a listener that never answers") << "silent";
        QTest::newRow("a listener that hangs up") << "hangs up";
        QTest::newRow("a listener that answers something else") << "other answer";
    }
    void onlyTheRunningCopysAnswerCounts()
    {
        QFETCH(QString, listener);
        QLocalServer stranger;
        std::vector<QLocalSocket*> peers;
        if (listener != "none") {
            QVERIFY(stranger.listen(QDir(runtime_).filePath(QStringLiteral("bolthold.socket"))));
            connect(&stranger, &QLocalServer::newConnection, this, [&] {
                while (QLocalSocket* peer = stranger.nextPendingConnection()) {
                    peers.push_back(peer);
                    if (listener == "hangs up")
                        peer->disconnectFromServer();
                    else if (listener == "other answer")
                        peer->write("ok\n");
                }
            });
        }
        SingleInstance later(settings_, runtime_);
        QVERIFY(!Ask(later));
        QCOMPARE(peers.size(), std::size_t(listener == "none" ? 0 : 1));
    }

    // The socket goes to $XDG_RUNTIME_DIR only when that is a folder of the user's that nobody else
    // may open; otherwise to the settings folder, never to one other users may write to or make.
    void theSocketGoesWhereOnlyTheUserReaches_data()
    {
        QTest::addColumn<QString>("runtime"); // "-": not set
        QTest::addColumn<int>("mode");        // given to the folder made for it, if any
        QTest::addColumn<bool>("used");
        QTest::newRow("not set") << "-" << 0 << false;
        QTest::newRow("empty") << "" << 0 << false;
        QTest::newRow("a private folder of the user's") << "runtime" << 0700 << true;
        QTest::newRow("open to others") << "open" << 0755 << false;
        QTest::newRow("open to the group") << "group" << 0770 << false;
        QTest::newRow("missing") << "missing" << 0 << false;
        QTest::newRow("a relative path") << "relative" << 0700 << false;
        QTest::newRow("a link to a private folder") << "link" << 0700 << false;
        QTest::newRow("a file") << "file" << 0600 << false;
    }
    void theSocketGoesWhereOnlyTheUserReaches()
    {
        QFETCH(QString, runtime);
        QFETCH(int, mode);
        QFETCH(bool, used);
        QString path = runtime.isEmpty() || runtime == "-" ? runtime : dir_->filePath(runtime);
        if (runtime == "open" || runtime == "group" || runtime == "runtime") {
            QDir().mkpath(path);
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        } else if (runtime == "relative") {
            path = QStringLiteral("runtime");
        } else if (runtime == "link") {
            QVERIFY(QFile::link(runtime_, path));
        } else if (runtime == "file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const Environment environment("XDG_RUNTIME_DIR",
                                      runtime == "-" ? std::nullopt : std::optional(QFile::encodeName(path)));
        QCOMPARE(SingleInstance::SocketFolder(settings_), used ? path : settings_);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
