// Lock, Unlock and Show Locked Folder wired to the core on real folders: each button hands the core's
// folder choice the chosen-folder box as it reads, the notice that comes back is shown, and the
// folder list follows the folders that moved. What the commands decide at each step is the core's
// and is tested there; here a few cases prove the wiring. Also a real process stopped between the
// record and the move, and the start after it.
#include <bolthold/core/FolderNames.h>
#include <bolthold/core/SettingsKeys.h>
#include <bolthold/core/Texts.h>

#include "Locker.h"
#include "QtText.h"
#include "UiTestKit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <memory>

namespace core = bolthold::core;
namespace texts = bolthold::core::texts;
using bolthold::ui::Q;
using bolthold::ui::ToPath;
using bolthold::ui::Utf8;
using bolthold::uitest::Box;
using bolthold::uitest::FileStore;
using bolthold::uitest::LockerWorld;
using bolthold::uitest::Rows;
using bolthold::uitest::Shown;
namespace fs = std::filesystem;

namespace {

// Relative path -> content of every file and folder below a folder (folders end in '/').
using Tree = QMap<QString, QByteArray>;

Tree Snapshot(const QString& folder)
{
    Tree tree;
    const QDir base(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = base.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            tree.insert(relative + QLatin1Char('/'), {});
        } else {
            QFile file(path);
            tree.insert(relative,
                        file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
        }
    }
    return tree;
}

void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

// Files with text, binary and empty content, a nested folder and a hidden file.
void FillFolder(const QString& folder)
{
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner/deeper")));
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(static_cast<char>((i * 7 + 3) % 256));
    WriteFile(folder + QStringLiteral("/notes.txt"), QByteArrayLiteral("first line\nsecond line\n"));
    WriteFile(folder + QStringLiteral("/picture.bin"), binary);
    WriteFile(folder + QStringLiteral("/empty"), {});
    WriteFile(folder + QStringLiteral("/.hidden"), QByteArrayLiteral("hidden"));
    WriteFile(folder + QStringLiteral("/inner/deeper/Übersicht.txt"), QStringLiteral("ä ö ü 写真").toUtf8());
}

bool Exists(const QString& path)
{
    std::error_code error;
    return fs::symlink_status(ToPath(path), error).type() != fs::file_type::not_found;
}

// The text the core shows for a path.
std::string ShownPath(const QString& path)
{
    return core::Shown(ToPath(path));
}

} // namespace

class LockCommandsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LockerWorld> world;
    QString folder; // the folder the tests lock: data/Photos.old, full of files
    Tree contents;

    QString Lock() const { return world->LockPath(world->work); }
    QLineEdit* Text1() const { return world->Find<QLineEdit>("Text1"); }
    void Choose(const QString& path) { QVERIFY2(world->window().SetFolderListPath(path), qPrintable(path)); }
    std::string Record(core::SettingsStore& store) const
    {
        return store.Read(core::keys::LockedFolder).value_or("<unreadable>");
    }

    // The folder is where Lock puts it, whole, and recorded; or in its place, whole, and not.
    void VerifyLocked(const QString& path, const Tree& expected, core::SettingsStore& store)
    {
        QVERIFY(!Record(store).empty());
        QVERIFY(!Exists(path));
        QVERIFY(QFileInfo(Lock()).isDir());
        QCOMPARE(Snapshot(Lock()), expected);
    }
    void VerifyNotLocked(const QString& path, const Tree& expected, core::SettingsStore& store)
    {
        QCOMPARE(Record(store), std::string());
        QVERIFY2(QFileInfo(path).isDir(), qPrintable(path));
        QCOMPARE(Snapshot(path), expected);
        QVERIFY(!Exists(Lock()));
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

    // The whole road through the three buttons, each notice as the core words it.
    void showLockShowUnlockShow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text"); // the chosen-folder box
        QTest::newRow("folder with an extension") << "Photos.old"
                                                  << "Photos";
        QTest::newRow("name beyond ASCII, with spaces") << "Fotos – Ürlaub 写真"
                                                        << "Fotos – Ürlaub 写真";
    }
    void showLockShowUnlockShow()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        const QString path = world->data + '/' + name;
        if (!QFileInfo::exists(path)) {
            FillFolder(path);
            world->Open(); // a fresh look at the drive
        }
        const Tree before = Snapshot(path);
        auto& store = world->fakes.store;

        world->Click("Command5");
        Choose(path);
        QCOMPARE(Text1()->text(), text);
        world->Click("Protect");
        VerifyLocked(path, before, store);
        world->Click("Command5");
        world->Click("Unprotect");
        VerifyNotLocked(path, before, store);
        world->Click("Command5");

        const std::string shown = ShownPath(path);
        QCOMPARE(Shown(world->fakes.messages),
                 (QStringList{Box(texts::NoneLocked, core::Icon::Information),
                              Box(texts::Fill(texts::Locked, {shown}), core::Icon::Information),
                              Box(shown, core::Icon::None),
                              Box(texts::Fill(texts::Unlocked, {shown}), core::Icon::Information),
                              Box(texts::NoneLocked, core::Icon::Information)}));
    }

    // Lock takes the folder list's path; the box only tells whether a folder was chosen.
    void lockWithoutAChoice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        QTest::newRow("nothing chosen since the start")
            << QString() << Box(texts::ChooseFolder, core::Icon::Exclamation);
        // The list still shows the working directory: a typed name never chooses a folder.
        QTest::newRow("a typed name only")
            << "Photos" << QString(); // filled in by the test, which knows the working directory
    }
    void lockWithoutAChoice()
    {
        QFETCH(QString, typed);
        QFETCH(QString, box);
        if (box.isEmpty()) {
            const std::string work = ShownPath(world->work);
            box = Box(texts::Fill(texts::FolderHoldsWorkDir, {work, work}), core::Icon::Exclamation);
        }
        QTest::keyClicks(Text1(), typed);
        world->Click("Protect");
        QCOMPARE(Shown(world->fakes.messages), QStringList{box});
        QCOMPARE(world->fakes.store.writeCount, 0);
        QCOMPARE(world->fakes.fileSystem.moveCalls, 0);
    }

    // A record that cannot be read: each button asks, through the window's message boxes, whether to
    // forget it; No changes nothing, Yes forgets it and moves nothing.
    void damagedRecordAsksWhetherToForgetIt()
    {
        auto& store = world->fakes.store;
        store.values[std::string(core::keys::LockedFolder)] = "garbage!garbage!";
        store.values[std::string(core::keys::LockLocation)] =
            store.values[std::string(core::keys::LockedFolder)];
        const std::string question =
            texts::Fill(texts::RecordDamagedAsk,
                        {texts::Fill(texts::RecordIsValue, {core::keys::LockedFolder, ""}), core::LockName,
                         texts::Fill(texts::LockPlaceGuessed, {ShownPath(world->work), ShownPath(Lock())})});
        Choose(folder);
        for (const char* button : {"Protect", "Unprotect"}) {
            world->fakes.messages.QueueAnswer(core::Answer::No);
            world->Click(button);
        }
        QCOMPARE(Shown(world->fakes.messages),
                 QStringList(2, Box(question, core::Icon::Exclamation, core::Buttons::YesNo)));
        QCOMPARE(store.writeCount, 0);
        QCOMPARE(store.removeCount, 0);

        world->fakes.messages.shown.clear();
        world->Click("Command5"); // answered Yes
        QCOMPARE(Shown(world->fakes.messages).size(), 2);
        QCOMPARE(Shown(world->fakes.messages).at(1), Box(texts::RecordForgotten, core::Icon::Information));
        QCOMPARE(Record(store), std::string());
        QVERIFY(!store.Has(core::keys::LockLocation));
        QCOMPARE(world->fakes.fileSystem.moveCalls, 0);
        QCOMPARE(Snapshot(folder), contents);
    }

    // The locked folder's row leaves the folder list and comes back; the chosen folder keeps its row,
    // and nothing else is chosen in its place.
    void folderListFollowsTheFolder_data()
    {
        QTest::addColumn<QString>("meanwhile"); // chosen between Lock and Unlock; empty: nothing
        QTest::newRow("nothing else chosen: the folder comes back chosen") << QString();
        QTest::newRow("another folder chosen meanwhile: it stays chosen") << "Other";
    }
    void folderListFollowsTheFolder()
    {
        QFETCH(QString, meanwhile);
        auto* view = world->Find<QTreeView>("Dir1");
        Choose(folder);
        const QPersistentModelIndex data(view->currentIndex().parent());
        QTRY_COMPARE(Rows(view, data), (QStringList{"Other", "Photos.old"}));

        world->Click("Protect");
        QTRY_COMPARE(Rows(view, data), QStringList{"Other"});
        QVERIFY(!view->currentIndex().isValid());
        QCOMPARE(world->window().FolderListPath(), folder);
        QCOMPARE(Text1()->text(), QStringLiteral("Photos"));
        QVERIFY(!world->window().SetFolderListPath(folder));
        const QString chosen = meanwhile.isEmpty() ? folder : world->data + '/' + meanwhile;
        if (!meanwhile.isEmpty())
            Choose(chosen);

        world->Click("Unprotect");
        QTRY_COMPARE(Rows(view, data), (QStringList{"Other", "Photos.old"}));
        QTRY_VERIFY(view->currentIndex().isValid());
        QCOMPARE(view->currentIndex().data().toString(), QDir(chosen).dirName());
        QCOMPARE(world->window().FolderListPath(), chosen);
        QCOMPARE(Text1()->text(), Q(core::BaseName(ToPath(chosen))));
        const std::string shown = ShownPath(folder);
        QCOMPARE(Shown(world->fakes.messages),
                 (QStringList{Box(texts::Fill(texts::Locked, {shown}), core::Icon::Information),
                              Box(texts::Fill(texts::Unlocked, {shown}), core::Icon::Information)}));
    }

    // A real process stopped hard between the record and the move, as by a crash or a power cut:
    // nothing is lost, and the next start clears the record and can lock again.
    void processStoppedBetweenRecordAndMove()
    {
        FileStore file(world->Path("config/Bolthold/system.conf"));
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", world->home);
        helper.setProcessEnvironment(environment);
        helper.setWorkingDirectory(world->work);
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QStringLiteral(LOCK_HELPER), {file.file(), folder});
        QVERIFY2(helper.waitForFinished(60000), qPrintable(helper.errorString()));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 75); // stopped at the move, not finished
        {
            FileStore afterStop(file.file());
            VerifyRecordedButNotMoved(afterStop.store());
            if (QTest::currentTestFailed())
                return;
        }

        // The next start.
        world->Open(&file.Reopen());
        world->Click("Unprotect");
        QCOMPARE(Shown(world->fakes.messages),
                 QStringList{Box(texts::Fill(texts::NotLockedCleared, {ShownPath(folder), ShownPath(Lock())}),
                                 core::Icon::Information)});
        {
            FileStore afterUnlock(file.file());
            VerifyNotLocked(folder, contents, afterUnlock.store());
            if (QTest::currentTestFailed())
                return;
        }

        world->fakes.messages.shown.clear();
        Choose(folder);
        world->Click("Protect");
        QCOMPARE(Shown(world->fakes.messages),
                 QStringList{Box(texts::Fill(texts::Locked, {ShownPath(folder)}), core::Icon::Information)});
        FileStore afterLock(file.file());
        VerifyLocked(folder, contents, afterLock.store());
    }

private:
    void VerifyRecordedButNotMoved(core::SettingsStore& store)
    {
        QVERIFY(!Record(store).empty());
        QVERIFY(!store.Read(core::keys::LockLocation).value_or(std::string()).empty());
        QCOMPARE(Snapshot(folder), contents);
        QVERIFY(!Exists(Lock()));
    }
};

QTEST_MAIN(LockCommandsTest)
#include "tst_lock_commands.moc"
