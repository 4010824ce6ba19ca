// Lock, Unlock and Show Locked Folder on real folders: the record and the folder must always
// agree, whatever step fails, and the user must always be told what happened.
#include "LockerTestKit.h"

#include "FolderNames.h"

#include <bolthold/cipher/BlowFish.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <memory>

using bolthold::LockName;
using bolthold::platform::MoveError;
using bolthold::testing::FillFolder;
using bolthold::testing::LockerWorld;
using bolthold::testing::Snapshot;
using bolthold::testing::Tree;
using Icon = bolthold::platform::MessageIcon;
namespace fs = std::filesystem;

Q_DECLARE_METATYPE(Icon)

namespace {

const QString AlreadyLocked = QStringLiteral(
    "You have already locked one folder. This software only allows you to lock one folder at a time.");
const QString ChooseFolder = QStringLiteral("You must choose a folder.");
const QString NoneLocked = QStringLiteral("You have no folders locked at the moment");

struct Message
{
    QString text;
    Icon icon;
    bool operator==(const Message&) const = default;
};

char* toString(const Message& message)
{
    return QTest::toString(QStringLiteral("[%1] %2").arg(int(message.icon)).arg(message.text));
}

std::vector<Message> Messages(const LockerWorld& world)
{
    std::vector<Message> list;
    for (const auto& shown : world.messages.shown)
        list.push_back({shown.text, shown.icon});
    return list;
}

fs::perms Permissions(const QString& path)
{
    return fs::status(bolthold::ToPath(path)).permissions();
}

bool Exists(const QString& path)
{
    std::error_code error;
    return fs::symlink_status(bolthold::ToPath(path), error).type() != fs::file_type::not_found;
}

} // namespace

class LockCommandsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LockerWorld> world;
    QString folder; // the folder the tests lock: data/Photos.old, full of files
    Tree contents;

    void Choose(const QString& path) { QVERIFY2(world->window().SetFolderListPath(path), qPrintable(path)); }
    QString Lock() const { return world->LockPath(world->work); }
    // The record and the folder agree: locked with the folder at the lock place, or not locked
    // with the folder in its place, contents intact either way.
    void VerifyNotLocked(const QString& path, const Tree& expected)
    {
        QCOMPARE(world->Record(), QString());
        QVERIFY2(QFileInfo(path).isDir(), qPrintable(path));
        QCOMPARE(Snapshot(path), expected);
        QVERIFY(!Exists(Lock()));
    }
    void VerifyLocked(const QString& path, const Tree& expected)
    {
        QCOMPARE(world->Record(), QDir::toNativeSeparators(path));
        QVERIFY(!Exists(path));
        QVERIFY(QFileInfo(Lock()).isDir());
        QCOMPARE(Snapshot(Lock()), expected);
    }

private slots:
    void init()
    {
        world = std::make_unique<LockerWorld>();
        QVERIFY(world->valid());
        folder = world->data + "/Photos.old";
        FillFolder(folder);
        QVERIFY(QDir().mkpath(world->data + "/Other"));
        contents = Snapshot(folder);
        QVERIFY(contents.size() >= 7);
        world->Open();
    }
    void cleanup() { world.reset(); }

    // The whole road: show, lock, show, unlock, show, with the messages in order.
    void lockShowUnlock_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("text");
        QTest::newRow("folder with an extension") << "Photos.old" << false << "Photos";
        QTest::newRow("read-only folder") << "Photos.old" << true << "Photos";
        QTest::newRow("unicode name") << "Fotos – Ürlaub 写真" << false << "Fotos – Ürlaub 写真";
        QTest::newRow("name with spaces and dots") << "my tax. 2024.final" << false << "my tax. 2024";
    }
    void lockShowUnlock()
    {
        QFETCH(QString, name);
        QFETCH(bool, readOnly);
        QFETCH(QString, text);
        const QString path = world->data + '/' + name;
        if (name != "Photos.old") {
            FillFolder(path);
            world->Open(); // a fresh look at the drive
        }
        const Tree before = Snapshot(path);
        if (readOnly)
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup));

        world->Click("Command5");
        Choose(path);
        QCOMPARE(world->Find<QLineEdit>("Text1")->text(), text);
        world->Click("Protect");
        VerifyLocked(path, before);
        QCOMPARE(Permissions(Lock()) & fs::perms::all, fs::perms::owner_all);
        QVERIFY(!world->RawRecord("lock location").empty());
        world->Click("Command5");
        world->Click("Unprotect");
        VerifyNotLocked(path, before);
        const fs::perms after = Permissions(path);
        QCOMPARE(after & fs::perms::owner_all, fs::perms::owner_all);
        world->Click("Command5");

        const QString shown = QDir::toNativeSeparators(path);
        const std::vector<Message> expected{{NoneLocked, Icon::Information},
                                            {shown + " locked", Icon::Information},
                                            {shown, Icon::None},
                                            {shown + " unlocked", Icon::Information},
                                            {NoneLocked, Icon::Information}};
        QCOMPARE(Messages(*world), expected);
        QCOMPARE(world->messages.shown[2].buttons, bolthold::platform::MessageButtons::Ok);
    }

    void lockTwiceRefusesTheSecond()
    {
        Choose(folder);
        world->Click("Protect");
        const QString other = world->data + "/Other";
        Choose(other);
        world->Click("Protect");
        QCOMPARE(Messages(*world).back(), (Message{AlreadyLocked, Icon::Exclamation}));
        QVERIFY(QFileInfo(other).isDir());
        VerifyLocked(folder, contents);
    }

    void unlockWithNothingLockedSaysNothing()
    {
        world->Click("Unprotect");
        QVERIFY(world->messages.shown.empty());
        QCOMPARE(world->failing->writes, 0);
        QCOMPARE(world->fileSystem.moveCalls, 0);
    }

    void lockWithoutAChoice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing chosen since start") << "" << ChooseFolder;
        // The list still shows the working directory: a typed name never chooses a folder.
        QTest::newRow("a typed name only")
            << "Photos"
            << QStringLiteral(
                   "%1 holds %1, the folder Bolthold keeps the locked folder in, so it cannot be "
                   "locked. Please choose another folder, or start Bolthold from a folder outside it.");
    }
    void lockWithoutAChoice()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QTest::keyClicks(world->Find<QLineEdit>("Text1"), typed);
        world->Click("Protect");
        if (message.contains("%1"))
            message = message.arg(world->work);
        QCOMPARE(Messages(*world), (std::vector<Message>{{message, Icon::Exclamation}}));
        QCOMPARE(world->failing->writes, 0);
        QCOMPARE(world->fileSystem.moveCalls, 0);
    }

    // Refused before anything is written.
    void refusals_data()
    {
        QTest::addColumn<QString>("choice"); // below the drive
        QTest::addColumn<QString>("message");
        QTest::newRow("holds the working directory")
            << "work"
            << "%1 holds %2, the folder Bolthold keeps the locked folder in, so it cannot be locked.";
        QTest::newRow("holds it further down") << "data"
                                               << "%1 holds %2, the folder Bolthold keeps";
        QTest::newRow("is the home folder") << "home"
                                            << "%1 is your home folder, which Bolthold does not lock.";
        QTest::newRow("no longer exists") << "data/Photos.old"
                                          << "%1 no longer exists.";
    }
    void refusals()
    {
        QFETCH(QString, choice);
        QFETCH(QString, message);
        const QString path = world->drive + '/' + choice;
        if (choice == "data") {
            const QString inner = world->data + "/Photos.old/inner";
            QVERIFY(QDir::setCurrent(inner));
            world->Open();
            message = message.arg(path, inner);
        } else {
            message = message.contains("%2") ? message.arg(path, world->work) : message.arg(path);
        }
        Choose(world->data + "/Other"); // the list starts at the working directory: choose away first
        Choose(path);
        const Tree before = Snapshot(path);
        const QString gone = world->Path("moved-away");
        if (message.contains("no longer exists"))
            QVERIFY(QDir().rename(path, gone));
        world->Click("Protect");
        QCOMPARE(world->messages.shown.size(), 1u);
        QCOMPARE(world->messages.shown[0].icon, Icon::Exclamation);
        QVERIFY2(world->messages.shown[0].text.startsWith(message),
                 qPrintable(world->messages.shown[0].text));
        QCOMPARE(world->failing->writes, 0);
        QCOMPARE(world->fileSystem.moveCalls, 0);
        QCOMPARE(world->RawRecord(), std::string());
        QCOMPARE(Snapshot(Exists(path) ? path : gone), before);
    }

    // A failure at each step of Lock: the folder stays (or is put back) and the record with it.
    void lockFailures_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("moveError");
        QTest::addColumn<QString>("says");
        enum Step { PlaceWrite, RecordWrite, Move, RealTargetExists, Hide };
        QTest::newRow("place write") << int(PlaceWrite) << 0 << "could not save its record";
        QTest::newRow("record write") << int(RecordWrite) << 0 << "could not save its record";
        QTest::newRow("move: another volume")
            << int(Move) << int(MoveError::CrossDevice) << "on another drive";
        QTest::newRow("move: in use") << int(Move) << int(MoveError::InUse) << "in use by another program";
        QTest::newRow("move: not allowed")
            << int(Move) << int(MoveError::AccessDenied) << "not allowed to move it";
        QTest::newRow("move: into itself") << int(Move) << int(MoveError::IntoItself) << "lies inside it";
        QTest::newRow("move: other") << int(Move) << int(MoveError::Other) << "could not be moved";
        QTest::newRow("something of the lock name exists")
            << int(RealTargetExists) << 0 << "already exists in";
        QTest::newRow("hide") << int(Hide) << 0 << "could not hide it";
    }
    void lockFailures()
    {
        QFETCH(int, step);
        QFETCH(int, moveError);
        QFETCH(QString, says);
        switch (step) {
        case 0:
            world->failing->FailNextWrite();
            break;
        case 1:
            world->keyed->failKey = "registry key";
            world->keyed->failures = 1;
            break;
        case 2:
            world->fileSystem.moves.push_back(MoveError(moveError));
            break;
        case 3:
            QVERIFY(QDir().mkpath(Lock())); // an empty folder of the lock name must not be swallowed
            break;
        case 4:
            world->fileSystem.failHidden = true;
            break;
        }
        Choose(folder);
        world->Click("Protect");
        QCOMPARE(world->messages.shown.size(), 1u);
        QCOMPARE(world->messages.shown[0].icon, Icon::Critical);
        QVERIFY2(world->messages.shown[0].text.contains(says), qPrintable(world->messages.shown[0].text));
        QVERIFY(!world->messages.shown[0].text.endsWith(" locked"));
        QCOMPARE(world->Record(), QString());
        QCOMPARE(world->Record("lock location"), QString());
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(Snapshot(folder), contents);
        if (step == 3) {
            QVERIFY(QFileInfo(Lock()).isDir());
            QVERIFY(Snapshot(Lock()).isEmpty());
        } else {
            QVERIFY(!Exists(Lock()));
        }
        // And the next try works.
        world->messages.Reset();
        world->fileSystem.failHidden = false;
        if (step == 3)
            QVERIFY(QDir(Lock()).removeRecursively());
        world->Click("Protect");
        VerifyLocked(folder, contents);
    }

    // The move fails and the record cannot be taken back either: the next Unlock clears it.
    void lockFailureWithAStuckRecord()
    {
        world->fileSystem.moves.push_back(MoveError::InUse);
        world->keyed->failKey = "registry key";
        world->keyed->skip = 1; // the record is written; taking it back fails
        world->keyed->failures = 1;
        Choose(folder);
        world->Click("Protect");
        QCOMPARE(world->messages.shown.size(), 1u);
        QCOMPARE(world->messages.shown[0].icon, Icon::Critical);
        QVERIFY2(world->messages.shown[0].text.contains("Unlock will clear it"),
                 qPrintable(world->messages.shown[0].text));
        QCOMPARE(world->Record(), QDir::toNativeSeparators(folder));
        QCOMPARE(Snapshot(folder), contents);

        world->messages.Reset();
        world->Click("Unprotect");
        QCOMPARE(world->messages.shown.size(), 1u);
        QCOMPARE(world->messages.shown[0].icon, Icon::Information);
        VerifyNotLocked(folder, contents);
    }

    void hideFailsAndTheMoveBackFailsToo()
    {
        world->fileSystem.failHidden = true;
        world->fileSystem.moves = {std::nullopt, MoveError::InUse};
        Choose(folder);
        world->Click("Protect");
        QCOMPARE(world->messages.shown.size(), 1u);
        QCOMPARE(world->messages.shown[0].icon, Icon::Critical);
        QVERIFY(world->messages.shown[0].text.contains("use Unlock to put it back"));
        VerifyLocked(folder, contents);
        world->fileSystem.failHidden = false;
        world->Click("Unprotect");
        VerifyNotLocked(folder, contents);
        QCOMPARE(world->messages.shown.back().text, QDir::toNativeSeparators(folder) + " unlocked");
    }

    // A failure at each step of Unlock: the folder and the record still agree.
    void unlockFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("says");
        QTest::addColumn<bool>("folderBack");
        QTest::addColumn<bool>("recordCleared");
        QTest::newRow("move not allowed")
            << "move" << int(Icon::Critical) << "not allowed to move it there" << false << false;
        QTest::newRow("something at the former path")
            << "occupied" << int(Icon::Critical) << "Something already stands at" << false << false;
        QTest::newRow("nothing at the lock place")
            << "vanished" << int(Icon::Critical) << "There is nothing at" << false << false;
        QTest::newRow("attributes") << "normal" << int(Icon::Exclamation) << "could not reset its attributes"
                                    << true << true;
        QTest::newRow("record clearing")
            << "clear" << int(Icon::Critical) << "could not clear its record" << true << false;
    }
    void unlockFailures()
    {
        QFETCH(QString, failure);
        QFETCH(int, icon);
        QFETCH(QString, says);
        QFETCH(bool, folderBack);
        QFETCH(bool, recordCleared);
        Choose(folder);
        world->Click("Protect");
        VerifyLocked(folder, contents);
        world->messages.Reset();
        const QString parked = world->Path("parked");
        if (failure == "move")
            world->fileSystem.moves.push_back(MoveError::AccessDenied);
        else if (failure == "occupied")
            QVERIFY(QDir().mkpath(folder));
        else if (failure == "vanished")
            QVERIFY(QDir().rename(Lock(), parked));
        else if (failure == "normal")
            world->fileSystem.failNormal = true;
        else if (failure == "clear")
            world->failing->FailNextWrite();

        world->Click("Unprotect");
        QCOMPARE(world->messages.shown.size(), 1u);
        QCOMPARE(int(world->messages.shown[0].icon), icon);
        const QString text = world->messages.shown[0].text;
        QVERIFY2(text.contains(says), qPrintable(text));
        QVERIFY(!text.endsWith(" unlocked"));
        if (!folderBack) {
            // Both places are named.
            QVERIFY2(text.contains(Lock()) && text.contains(folder), qPrintable(text));
            QCOMPARE(world->Record(), QDir::toNativeSeparators(folder));
            if (failure == "vanished")
                QCOMPARE(Snapshot(parked), contents);
            else
                QCOMPARE(Snapshot(Lock()), contents);
            return;
        }
        QCOMPARE(Snapshot(folder), contents);
        QVERIFY(!Exists(Lock()));
        QCOMPARE(world->Record().isEmpty(), recordCleared);
        if (!recordCleared) {
            // The next Unlock finds the folder in its place and clears the record.
            world->messages.Reset();
            world->Click("Unprotect");
            QCOMPARE(world->messages.shown.size(), 1u);
            QCOMPARE(world->messages.shown[0].icon, Icon::Information);
            QVERIFY(world->messages.shown[0].text.contains("cleared its record"));
            VerifyNotLocked(folder, contents);
        }
    }

    void unlockFromAnotherWorkingDirectory()
    {
        Choose(folder);
        world->Click("Protect");
        const QString elsewhere = world->drive + "/elsewhere";
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir::setCurrent(elsewhere));
        world->Open();
        world->messages.Reset();
        world->Click("Command5");
        world->Click("Unprotect");
        const QString shown = QDir::toNativeSeparators(folder);
        QCOMPARE(Messages(*world),
                 (std::vector<Message>{{shown, Icon::None}, {shown + " unlocked", Icon::Information}}));
        VerifyNotLocked(folder, contents);
        QVERIFY(!Exists(world->LockPath(elsewhere)));
    }

    // A record from before the place was kept: Unlock looks in the working directory.
    void recordWithoutPlaceFallsBackToTheWorkingDirectory()
    {
        Choose(folder);
        world->Click("Protect");
        QVERIFY(world->store->Remove("lock location"));
        const QString elsewhere = world->drive + "/elsewhere";
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir::setCurrent(elsewhere));
        world->Open();
        world->messages.Reset();
        world->Click("Unprotect");
        QCOMPARE(world->messages.shown.size(), 1u);
        QCOMPARE(world->messages.shown[0].icon, Icon::Critical);
        QVERIFY(world->messages.shown[0].text.contains(world->LockPath(elsewhere)));
        VerifyLocked(folder, contents);

        QVERIFY(QDir::setCurrent(world->work));
        world->Open();
        world->Click("Unprotect");
        VerifyNotLocked(folder, contents);
    }

    void unreadableRecords_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("inPlace"); // the damaged value sits in "lock location" instead
        QTest::newRow("not an envelope") << QByteArray("C:\\Users\\ann\\Photos") << false;
        QTest::newRow("cut short") << QByteArray("0123456789abcde") << false;
        bolthold::BlowFish cipher;
        const std::string otherKey = cipher.EncryptString("/data/Photos", "another key");
        QTest::newRow("sealed with another key") << QByteArray::fromStdString(otherKey) << false;
        const std::string relative = cipher.EncryptString("Photos");
        QTest::newRow("not a full path") << QByteArray::fromStdString(relative) << false;
        QTest::newRow("damaged place") << QByteArray("garbage!garbage!") << true;
    }
    void unreadableRecords()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, inPlace);
        bolthold::BlowFish cipher;
        if (inPlace) {
            world->WriteRaw("registry key", cipher.EncryptString(folder.toStdString()));
            world->WriteRaw("lock location", record.toStdString());
        } else {
            world->WriteRaw("registry key", record.toStdString());
        }
        const std::string before = world->RawRecord();
        world->Click("Unprotect");
        if (!inPlace)
            world->Click("Command5");
        for (const auto& shown : world->messages.shown) {
            QCOMPARE(shown.icon, Icon::Critical);
            QVERIFY2(shown.text.contains("record of the locked folder"), qPrintable(shown.text));
        }
        QCOMPARE(world->messages.shown.size(), inPlace ? 1u : 2u);
        QCOMPARE(world->RawRecord(), before);
        QCOMPARE(world->fileSystem.moveCalls, 0);
        QCOMPARE(Snapshot(folder), contents);
    }

    void unreadableSettings_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Lock") << "Protect";
        QTest::newRow("Unlock") << "Unprotect";
        QTest::newRow("Show Locked Folder") << "Command5";
    }
    void unreadableSettings()
    {
        QFETCH(QString, button);
        Choose(folder);
        world->failing->FailNextRead();
        world->Click(button.toLatin1().constData());
        QCOMPARE(world->messages.shown.size(), 1u);
        QCOMPARE(world->messages.shown[0].icon, Icon::Critical);
        QVERIFY(world->messages.shown[0].text.contains("cannot read its settings"));
        QCOMPARE(world->failing->writes, 0);
        QCOMPARE(world->fileSystem.moveCalls, 0);
    }

    // The locked folder leaves the folder list and comes back to it, chosen again.
    void folderListFollowsTheFolder()
    {
        auto* view = world->Find<QTreeView>("Dir1");
        Choose(folder);
        const auto names = [&] {
            QStringList list;
            const QModelIndex data =
                view->currentIndex().isValid() ? view->currentIndex().parent() : QModelIndex();
            for (int row = 0; row < view->model()->rowCount(data); ++row)
                list << view->model()->index(row, 0, data).data().toString();
            return list;
        };
        QTRY_COMPARE(names(), (QStringList{"Other", "Photos.old"}));
        world->Click("Protect");
        // Nothing is chosen in the list now, but the folder list's path is unchanged.
        QCOMPARE(world->window().FolderListPath(), folder);
        QCOMPARE(world->Find<QLineEdit>("Text1")->text(), QStringLiteral("Photos"));
        QVERIFY(!view->currentIndex().isValid());
        QVERIFY(world->window().SetFolderListPath(world->data + "/Other"));
        QTRY_COMPARE(names(), (QStringList{"Other"}));
        QVERIFY(world->window().SetFolderListPath(folder) == false);
        world->Click("Unprotect");
        QTRY_COMPARE(names(), (QStringList{"Other", "Photos.old"}));
    }

    // A real process stopped hard between the record and the move: nothing is lost, and the
    // next start clears the record.
    void processStoppedBetweenRecordAndMove()
    {
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("BOLTHOLD_TEST_STOP_AFTER_RECORD", "1");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", world->home);
        helper.setProcessEnvironment(environment);
        helper.setWorkingDirectory(world->work);
        helper.start(QStringLiteral(LOCK_HELPER), {world->settingsFile, world->drive, folder});
        QVERIFY(helper.waitForFinished(60000));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 75); // stopped by the hook, not finished
        QCOMPARE(world->Record(), QDir::toNativeSeparators(folder));
        QCOMPARE(Snapshot(folder), contents);

        world->Open();
        world->Click("Unprotect");
        QCOMPARE(world->messages.shown.size(), 1u);
        QCOMPARE(world->messages.shown[0].icon, Icon::Information);
        QVERIFY(world->messages.shown[0].text.contains("cleared its record"));
        VerifyNotLocked(folder, contents);
        Choose(folder);
        world->Click("Protect");
        VerifyLocked(folder, contents);
    }
};

QTEST_MAIN(LockCommandsTest)
#include "tst_lock_commands.moc"
