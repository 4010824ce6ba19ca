// The main window's controls, the drive check, the folder choice and the instructions banner.
#include "LockerTestKit.h"

#include "FolderNames.h"

#include <bolthold/gate/Form1.h>
#include <bolthold/platform/ProductPage.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <memory>

using bolthold::testing::LockerWorld;
using Icon = bolthold::platform::MessageIcon;

namespace {

const QString NotFixed =
    QStringLiteral("This software will only work on local, permanent hard disks; it does not "
                   "support backup drives, flash drives, temporary drives etc");
const QString NotRecognised = QStringLiteral("Not a recognised local hard drive or format.");

// The rows the folder list shows under path, in order.
QStringList Shown(QTreeView* view, const QModelIndex& parent)
{
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(parent); ++row)
        names << view->model()->index(row, 0, parent).data().toString();
    return names;
}

QModelIndex Row(QTreeView* view, const QModelIndex& parent, const QString& name)
{
    for (int row = 0; row < view->model()->rowCount(parent); ++row) {
        const QModelIndex index = view->model()->index(row, 0, parent);
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

} // namespace

class LockerWindowTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LockerWorld> world;

    QComboBox* Drive1() const { return world->Find<QComboBox>("Drive1"); }
    QTreeView* Dir1() const { return world->Find<QTreeView>("Dir1"); }
    QLineEdit* Text1() const { return world->Find<QLineEdit>("Text1"); }
    void ChooseDrive(const QString& root)
    {
        const int index = Drive1()->findData(root);
        QVERIFY2(index >= 0, qPrintable(root));
        Drive1()->setCurrentIndex(index);
    }

private slots:
    void init()
    {
        world = std::make_unique<LockerWorld>();
        QVERIFY(world->valid());
        world->drives.entries.push_back({world->Path("second"), bolthold::platform::DriveType::Fixed});
        QVERIFY(QDir().mkpath(world->Path("second/Music")));
        for (const char* name : {"Photos.old", "b", "A", "c", ".hidden", "mnt/usb2", "mnt/plain"})
            QVERIFY(QDir().mkpath(world->data + '/' + name));
        world->drives.entries.push_back(
            {world->data + "/mnt/usb2", bolthold::platform::DriveType::Removable});
        QVERIFY(QDir().mkpath(world->Path("blind")));
        world->drives.entries.push_back({world->Path("blind"), bolthold::platform::DriveType::Fixed});
        world->drives.blind << world->Path("blind");
        world->Open();
    }
    void cleanup() { world.reset(); }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry"); // twips / 15
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<qreal>("points");
        QTest::newRow("Drive1") << "Drive1" << QRect(8, 0, 201, 24) << ""
                                << "" << 8.25;
        QTest::newRow("Dir1") << "Dir1" << QRect(8, 32, 201, 198) << ""
                              << "Choose folder you want to lock here" << 8.25;
        QTest::newRow("Label1") << "Label1" << QRect(8, 240, 201, 17) << "Chosen Folder Text Box :"
                                << "" << 8.25;
        QTest::newRow("Text1") << "Text1" << QRect(8, 256, 201, 27) << ""
                               << "Folder name should display here" << 8.25;
        QTest::newRow("Protect") << "Protect" << QRect(216, 0, 345, 161) << "Lock"
                                 << "Select the folder from the menu and click here" << 13.5;
        QTest::newRow("Unprotect") << "Unprotect" << QRect(216, 168, 345, 73) << "Unlock"
                                   << "This unlocks all known folders" << 13.5;
        QTest::newRow("Command5") << "Command5" << QRect(216, 248, 177, 33) << "Show Locked Folder"
                                  << "" << 8.25;
        QTest::newRow("Image2") << "Image2" << QRect(8, 288, 553, 30) << ""
                                << "" << 0.0;
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(qreal, points);
        auto* widget = world->window().findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(widget->toolTip(), toolTip);
        if (auto* button = qobject_cast<QPushButton*>(widget))
            QCOMPARE(button->text(), text);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), text);
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            QCOMPARE(edit->text(), text);
        if (points > 0) {
            QCOMPARE(widget->font().family(), QStringLiteral("Arial"));
            QCOMPARE(widget->font().pointSizeF(), points);
        }
    }

    void startState()
    {
        QVERIFY(Text1()->text().isEmpty());
        QVERIFY(!Text1()->isReadOnly());
        const auto* banner = world->Find<QLabel>("Image2");
        QCOMPARE(banner->pixmap().size(), QSize(553, 30));
        QCOMPARE(Drive1()->currentData().toString(), world->drive);
        QCOMPARE(world->window().FolderListPath(), world->work);
        QCOMPARE(Drive1()->count(), static_cast<int>(world->drives.entries.size()));
        QVERIFY(world->messages.shown.empty());
    }

    // Every drive that is not a fixed disk leads back to the system drive with one message.
    void driveCheck_data()
    {
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("removable") << "usb" << NotFixed;
        QTest::newRow("network") << "net" << NotFixed;
        QTest::newRow("optical") << "cd" << NotFixed;
        QTest::newRow("RAM disk") << "ram" << NotFixed;
        QTest::newRow("unknown type") << "other" << NotFixed;
        QTest::newRow("not ready") << "missing" << NotRecognised;
        QTest::newRow("drive part unknown") << "blind" << NotRecognised;
        QTest::newRow("another fixed disk") << "second"
                                            << "";
    }
    void driveCheck()
    {
        QFETCH(QString, drive);
        QFETCH(QString, message);
        QVERIFY(world->window().SetFolderListPath(world->data + "/A"));
        ChooseDrive(world->Path(drive));
        if (message.isEmpty()) {
            QVERIFY(world->messages.shown.empty());
            QCOMPARE(Drive1()->currentData().toString(), world->Path(drive));
            QCOMPARE(world->window().FolderListPath(), world->Path(drive));
            QVERIFY(Text1()->text().isEmpty());
            QVERIFY(world->window().SetFolderListPath(world->Path("second/Music")));
            QCOMPARE(Text1()->text(), QStringLiteral("Music"));
            return;
        }
        QCOMPARE(world->messages.shown.size(), 1u);
        QCOMPARE(world->messages.shown[0].text, message);
        QCOMPARE(world->messages.shown[0].icon, Icon::Exclamation);
        QCOMPARE(Drive1()->currentData().toString(), world->drive);
        QCOMPARE(world->window().CurrentDrive(), world->drive);
        QVERIFY2(bolthold::IsSameOrInside(world->window().FolderListPath(), world->drive),
                 qPrintable(world->window().FolderListPath()));
    }

    // Going back to a system drive that fails the check too shows the message once more and stops.
    void systemDriveThatFailsTheCheck()
    {
        world->drives.entries[0].type = bolthold::platform::DriveType::Remote;
        ChooseDrive(world->Path("usb"));
        QCOMPARE(world->messages.shown.size(), 2u);
        QCOMPARE(world->messages.shown[0].text, NotFixed);
        QCOMPARE(world->messages.shown[1].text, NotFixed);
        QCOMPARE(Drive1()->currentData().toString(), world->drive);
        QCOMPARE(world->window().FolderListPath(), world->drive);
    }

    // Each drive shows the way the platform names it, which starts with where it is mounted.
    void drivesAreListedByTheirNames()
    {
        QCOMPARE(Drive1()->count(), static_cast<int>(world->drives.entries.size()));
        for (int i = 0; i < Drive1()->count(); ++i) {
            const QString root = world->drives.entries[i].root;
            QCOMPARE(Drive1()->itemData(i).toString(), root);
            QCOMPARE(Drive1()->itemText(i), QStringLiteral("%1  (%2)").arg(root, QDir(root).dirName()));
        }
    }

    void chosenFolderShowsItsBaseNameAndSurvives_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("text");
        QTest::newRow("extension") << "data/Photos.old"
                                   << "Photos";
        QTest::newRow("plain") << "data/A"
                               << "A";
        QTest::newRow("drive root") << ""
                                    << "";
        QTest::newRow("working directory") << "work"
                                           << "work";
    }
    void chosenFolderShowsItsBaseNameAndSurvives()
    {
        QFETCH(QString, folder);
        QFETCH(QString, text);
        const QString path = folder.isEmpty() ? world->drive : world->drive + '/' + folder;
        QVERIFY(world->window().SetFolderListPath(world->data + "/c"));
        QVERIFY(world->window().SetFolderListPath(path));
        QCOMPARE(Text1()->text(), text);
        // Step 2 of the change handler must not take the choice away.
        QCOMPARE(world->window().FolderListPath(), path);
        QCOMPARE(Drive1()->currentData().toString(), world->drive);
        if (!folder.isEmpty()) {
            const QModelIndex current = Dir1()->currentIndex();
            QVERIFY(current.isValid());
            QCOMPARE(current.data().toString(), QDir(path).dirName());
        }
        QVERIFY(world->messages.shown.empty());
    }

    void folderListShowsVisibleFoldersOfTheDriveByName()
    {
        QVERIFY(world->window().SetFolderListPath(world->data + "/A"));
        // Rows move as the list sorts what it reads: hold on to the folder, not to its row.
        const QPersistentModelIndex data(Dir1()->currentIndex().parent());
        QTRY_COMPARE(Shown(Dir1(), data), (QStringList{"A", "b", "c", "mnt", "Photos.old"}));
        // Another drive mounted inside this one belongs to that drive.
        const QPersistentModelIndex mnt(Row(Dir1(), data, "mnt"));
        Dir1()->expand(mnt);
        QVERIFY(!world->window().SetFolderListPath(world->data + "/mnt/usb2"));
        // Once the folder beside it shows, the listing is read: the other drive is not in it.
        QTRY_COMPARE(Shown(Dir1(), mnt), QStringList{"plain"});
        QVERIFY(!world->window().SetFolderListPath(world->data + "/.hidden"));
        QCOMPARE(world->window().FolderListPath(), world->data + "/A");
        QCOMPARE(Text1()->text(), QStringLiteral("A"));
    }

    void keyboardChoosesFolders()
    {
        Dir1()->setFocus();
        // The list starts at the working directory: drive/{data, home, work}.
        QTRY_COMPARE(Shown(Dir1(), Dir1()->rootIndex()), (QStringList{"data", "home", "work"}));
        QCOMPARE(Dir1()->currentIndex().data().toString(), QStringLiteral("work"));
        QTest::keyClick(Dir1(), Qt::Key_Up);
        QCOMPARE(Text1()->text(), QStringLiteral("home"));
        QTest::keyClick(Dir1(), Qt::Key_Up);
        QCOMPARE(Text1()->text(), QStringLiteral("data"));
        QCOMPARE(world->window().FolderListPath(), world->data);
        QTest::keyClick(Dir1(), Qt::Key_Right); // opens data
        QTRY_COMPARE(Dir1()->model()->rowCount(Dir1()->currentIndex()), 5);
        QTest::keyClick(Dir1(), Qt::Key_Down);
        QCOMPARE(Text1()->text(), QStringLiteral("A"));
        QTest::keyClick(Dir1(), Qt::Key_End);
        QCOMPARE(Text1()->text(), QStringLiteral("work"));
        QTest::keyClick(Dir1(), Qt::Key_Up); // home
        QTest::keyClick(Dir1(), Qt::Key_Up); // the last folder in data
        QCOMPARE(Text1()->text(), QStringLiteral("Photos"));
        QCOMPARE(world->window().FolderListPath(), world->data + "/Photos.old");
    }

    void bannerOpensTheInstructions_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("mouse") << false;
        QTest::newRow("keyboard") << true;
    }
    void bannerOpensTheInstructions()
    {
        QFETCH(bool, keyboard);
        auto* banner = world->Find<QLabel>("Image2");
        if (keyboard) {
            banner->setFocus();
            QTest::keyClick(banner, Qt::Key_Space);
        } else {
            QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(100, 15));
        }
        QCOMPARE(world->browser.opened.size(), 1u);
        QCOMPARE(world->browser.opened[0], bolthold::platform::ProductPageUrl());
        QVERIFY(world->messages.shown.empty());
    }

    // Hosted in the main window, the banner opens the very address its caption names.
    void bannerOpensTheAddressInTheCaption()
    {
        bolthold::gate::Form1 form(world->messages, [this](QWidget* parent) -> QWidget* {
            return new bolthold::Locker(*world->services, world->fileSystem, world->drives, parent);
        });
        form.show();
        auto* banner = form.findChild<QLabel*>("Image2");
        QVERIFY(banner);
        QTest::mouseClick(banner, Qt::LeftButton);
        QCOMPARE(world->browser.opened.size(), 1u);
        const QString caption = form.windowTitle();
        const QString prefix = QStringLiteral("Bolthold Version 5.0       Product Page: ");
        QVERIFY2(caption.startsWith(prefix), qPrintable(caption));
        QCOMPARE(world->browser.opened[0].toString(), caption.mid(prefix.size()));
        // The page is there to be opened.
        QVERIFY2(QFileInfo::exists(world->browser.opened[0].toLocalFile()), qPrintable(caption));
    }

    void bannerSaysWhenTheBrowserCannotOpen()
    {
        world->browser.result = false;
        QTest::mouseClick(world->Find<QLabel>("Image2"), Qt::LeftButton);
        QCOMPARE(world->messages.shown.size(), 1u);
        QCOMPARE(world->messages.shown[0].icon, Icon::Exclamation);
        QVERIFY(world->messages.shown[0].text.contains(bolthold::platform::ProductPageUrl().toString()));
    }
};

QTEST_MAIN(LockerWindowTest)
#include "tst_locker_window.moc"
