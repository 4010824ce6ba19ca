// The main window's working controls in Qt: their design, tab order and focus; the drive list wired
// to the core's folder choice; Qt's folder list (what it shows of a drive, the keyboard and the mouse,
// large folders read in the background, branches kept across Lock and Unlock); the banner. What the
// folder choice decides is the core's and is tested there.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include <bolthold/core/Design.h>
#include <bolthold/core/FolderNames.h>
#include <bolthold/core/Texts.h>
#include <bolthold/platform/qt/ProductPage.h>

#include "Form1.h"
#include "Locker.h"
#include "QtText.h"
#include "UiTestKit.h"

#include <memory>

namespace core = bolthold::core;
namespace design = bolthold::core::design;
namespace texts = bolthold::core::texts;
using bolthold::core::DriveType;
using bolthold::ui::Q;
using bolthold::ui::ToPath;
using bolthold::ui::Utf8;
using bolthold::uitest::Box;
using bolthold::uitest::LockerWorld;
using bolthold::uitest::Row;
using bolthold::uitest::Rows;
using bolthold::uitest::Shown;
using bolthold::uitest::TabOrder;

namespace {

bool IsSameOrInside(const QString& inner, const QString& outer)
{
    return core::IsSameOrInside(ToPath(inner), ToPath(outer));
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
    void AddDrive(const QString& root, DriveType type)
    {
        QVERIFY(QDir().mkpath(root));
        world->fakes.drives.entries.push_back({ToPath(root), type});
    }
    QString Page() const { return bolthold::platform::ProductPageUrl().toString(); }

private slots:
    void init()
    {
        world = std::make_unique<LockerWorld>();
        QVERIFY(world->valid());
        AddDrive(world->Path("second"), DriveType::Fixed);
        QVERIFY(QDir().mkpath(world->Path("second/Music")));
        for (const char* name : {"Photos.old", "b", "A", "c", ".hidden", "mnt/plain"})
            QVERIFY(QDir().mkpath(world->data + '/' + name));
        AddDrive(world->data + "/mnt/usb2", DriveType::Removable);
        AddDrive(world->Path("blind"), DriveType::Fixed);
        world->fakes.drives.blind.push_back(ToPath(world->Path("blind")));
        world->Open();
    }
    void cleanup() { world.reset(); }

    // Every control where the design puts it (twips at Qt's 96 DPI), in its Arial, with its text and
    // its tip.
    void followsTheDesign()
    {
        const auto pixels = [](int twips) { return design::TwipsToPixels(twips, 96); };
        for (const design::Control& control : design::Main.controls) {
            const QByteArray name(control.name.data(), static_cast<qsizetype>(control.name.size()));
            auto* widget = world->Find<QWidget>(name.constData());
            QVERIFY2(widget->isVisible(), name.constData());
            QCOMPARE(widget->geometry(), QRect(pixels(control.x), pixels(control.y), pixels(control.width),
                                               pixels(control.height)));
            QCOMPARE(widget->toolTip(), Q(control.tip));
            if (auto* button = qobject_cast<QPushButton*>(widget))
                QCOMPARE(button->text(), Q(control.text));
            else if (auto* label = qobject_cast<QLabel*>(widget))
                QCOMPARE(label->text(), Q(control.text));
            else if (auto* edit = qobject_cast<QLineEdit*>(widget))
                QCOMPARE(edit->text(), Q(control.text));
            if (control.points > 0) {
                QCOMPARE(widget->font().family(), QStringLiteral("Arial"));
                QCOMPARE(widget->font().pointSizeF(), control.points);
            }
        }
        // The banner's picture fills its place.
        const design::Control& banner = *design::Main.Find("Image2");
        QCOMPARE(world->Find<QLabel>("Image2")->pixmap().size(),
                 QSize(pixels(banner.width), pixels(banner.height)));
    }

    void folderListHasTheFocusAndTabGoesDownTheWindow()
    {
        QCOMPARE(TabOrder(Drive1()),
                 (QStringList{"Drive1", "Dir1", "Text1", "Protect", "Unprotect", "Command5", "Image2"}));
        world->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&world->window()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Dir1()));
        // The label names the box it stands over.
        QCOMPARE(world->Find<QLabel>("Label1")->buddy(), static_cast<QWidget*>(Text1()));
    }

    void startsAtTheWorkingDirectory()
    {
        QVERIFY(Text1()->text().isEmpty());
        QVERIFY(!Text1()->isReadOnly());
        QCOMPARE(Drive1()->currentData().toString(), world->drive);
        QCOMPARE(world->window().CurrentDrive(), world->drive);
        QCOMPARE(world->window().FolderListPath(), world->work);
        QVERIFY(Dir1()->currentIndex().isValid());
        QCOMPARE(Dir1()->currentIndex().data().toString(), QStringLiteral("work"));
        QCOMPARE(Drive1()->count(), static_cast<int>(world->fakes.drives.entries.size()));
        QCOMPARE(Shown(world->fakes.messages), QStringList());
    }

    // Each drive shows the way the platform names it, which starts with where it is mounted.
    void drivesAreListedByTheirNames()
    {
        const auto& entries = world->fakes.drives.entries;
        QCOMPARE(Drive1()->count(), static_cast<int>(entries.size()));
        for (int i = 0; i < Drive1()->count(); ++i) {
            const QString root = bolthold::ui::FromPath(entries[static_cast<std::size_t>(i)].root);
            QCOMPARE(Drive1()->itemData(i).toString(), root);
            QCOMPARE(Drive1()->itemText(i), QStringLiteral("%1  (%2)").arg(root, QDir(root).dirName()));
        }
    }

    // The drive list is wired to the core's check: a refused drive is told and the list goes back to
    // the system drive; a drive the folder list cannot read is not ready; another fixed disk shows its
    // folders.
    void driveListIsWiredToTheCheck_data()
    {
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QStringList>("boxes"); // none: accepted
        QTest::newRow("removable") << "usb"
                                   << QStringList{Box(texts::NotFixedDrive, core::Icon::Exclamation)};
        QTest::newRow("not ready") << "missing"
                                   << QStringList{Box(texts::NotRecognisedDrive, core::Icon::Exclamation)};
        QTest::newRow("another fixed disk") << "second" << QStringList();
    }
    void driveListIsWiredToTheCheck()
    {
        QFETCH(QString, drive);
        QFETCH(QStringList, boxes);
        QVERIFY(world->window().SetFolderListPath(world->data + "/A"));
        ChooseDrive(world->Path(drive));
        QCOMPARE(Shown(world->fakes.messages), boxes);
        const QString shown = boxes.isEmpty() ? world->Path(drive) : world->drive;
        QCOMPARE(Drive1()->currentData().toString(), shown);
        QCOMPARE(world->window().CurrentDrive(), shown);
        QVERIFY2(IsSameOrInside(world->window().FolderListPath(), shown),
                 qPrintable(world->window().FolderListPath()));
        const QString folder = boxes.isEmpty() ? world->Path("second/Music") : world->data + "/b";
        QVERIFY(world->window().SetFolderListPath(folder));
        QCOMPARE(Text1()->text(), QDir(folder).dirName());
    }

    void folderListShowsVisibleFoldersOfTheDriveByName()
    {
        QVERIFY(world->window().SetFolderListPath(world->data + "/A"));
        // Rows move as the list sorts what it reads: hold on to the folder, not to its row.
        const QPersistentModelIndex data(Dir1()->currentIndex().parent());
        QTRY_COMPARE(Rows(Dir1(), data), (QStringList{"A", "b", "c", "mnt", "Photos.old"}));
        // Another drive mounted inside this one belongs to that drive.
        const QPersistentModelIndex mnt(Row(Dir1(), data, "mnt"));
        Dir1()->expand(mnt);
        QVERIFY(!world->window().SetFolderListPath(world->data + "/mnt/usb2"));
        // Once the folder beside it shows, the listing is read: the other drive is not in it.
        QTRY_COMPARE(Rows(Dir1(), mnt), QStringList{"plain"});
        QVERIFY(!world->window().SetFolderListPath(world->data + "/.hidden"));
        QCOMPARE(world->window().FolderListPath(), world->data + "/A");
        QCOMPARE(Text1()->text(), QStringLiteral("A"));
    }

    void keyboardChoosesFolders()
    {
        Dir1()->setFocus();
        // The list starts at the working directory: drive/{data, home, work}.
        QTRY_COMPARE(Rows(Dir1(), Dir1()->rootIndex()), (QStringList{"data", "home", "work"}));
        QCOMPARE(Dir1()->currentIndex().data().toString(), QStringLiteral("work"));
        QTest::keyClick(Dir1(), Qt::Key_Up);
        QCOMPARE(Text1()->text(), QStringLiteral("home"));
        QTest::keyClick(Dir1(), Qt::Key_Up);
        QCOMPARE(Text1()->text(), QStringLiteral("data"));
        QCOMPARE(world->window().FolderListPath(), world->data);
        QTest::keyClick(Dir1(), Qt::Key_Right); // opens data
        QTRY_COMPARE(Rows(Dir1(), Dir1()->currentIndex()), (QStringList{"A", "b", "c", "mnt", "Photos.old"}));
        QTest::keyClick(Dir1(), Qt::Key_Down);
        QCOMPARE(Text1()->text(), QStringLiteral("A"));
        QTest::keyClick(Dir1(), Qt::Key_End);
        QCOMPARE(Text1()->text(), QStringLiteral("work"));
        QTest::keyClick(Dir1(), Qt::Key_Up); // home
        QTest::keyClick(Dir1(), Qt::Key_Up); // the last folder in data
        QCOMPARE(Text1()->text(), QStringLiteral("Photos"));
        QCOMPARE(world->window().FolderListPath(), world->data + "/Photos.old");
        QCOMPARE(Shown(world->fakes.messages), QStringList());
    }

    // A click chooses the folder under it, and so does Enter on the highlighted one.
    void mouseChoosesFolders()
    {
        QTRY_COMPARE(Rows(Dir1(), Dir1()->rootIndex()), (QStringList{"data", "home", "work"}));
        const QModelIndex data = Row(Dir1(), Dir1()->rootIndex(), "data");
        QTest::mouseClick(Dir1()->viewport(), Qt::LeftButton, {}, Dir1()->visualRect(data).center());
        QCOMPARE(Text1()->text(), QStringLiteral("data"));
        QCOMPARE(world->window().FolderListPath(), world->data);
        const QModelIndex home = Row(Dir1(), Dir1()->rootIndex(), "home");
        QTest::mouseClick(Dir1()->viewport(), Qt::LeftButton, {}, Dir1()->visualRect(home).center());
        QCOMPARE(Text1()->text(), QStringLiteral("home"));
        QCOMPARE(world->window().FolderListPath(), world->home);
        QCOMPARE(Shown(world->fakes.messages), QStringList());
    }

    // The start folder is highlighted but not chosen; a click or Enter on it chooses it all the same.
    void highlightedStartFolderIsChosenByAClickOrEnter_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("click") << true;
        QTest::newRow("Enter") << false;
    }
    void highlightedStartFolderIsChosenByAClickOrEnter()
    {
        QFETCH(bool, click);
        QVERIFY(Text1()->text().isEmpty());
        const QModelIndex work = Dir1()->currentIndex();
        QCOMPARE(work.data().toString(), QStringLiteral("work"));
        if (click) {
            QTest::mouseClick(Dir1()->viewport(), Qt::LeftButton, {}, Dir1()->visualRect(work).center());
        } else {
            Dir1()->setFocus();
            QTest::keyClick(Dir1(), Qt::Key_Return);
        }
        QCOMPARE(Text1()->text(), QStringLiteral("work"));
        QCOMPARE(world->window().FolderListPath(), world->work);
    }

    // Among thousands of neighbours the start folder is brought into view once they are read; later
    // changes in that folder never move the list the user has scrolled.
    void startFolderAmongThousandsComesIntoViewOnceOnly()
    {
        for (int i = 0; i < 3000; ++i)
            QVERIFY(QDir().mkdir(world->drive + QStringLiteral("/f%1").arg(i, 4, 10, QLatin1Char('0'))));
        world->Open();
        const auto inView = [this] {
            const QModelIndex current = Dir1()->currentIndex();
            return current.isValid() && current.data().toString() == QStringLiteral("work") &&
                   Dir1()->viewport()->rect().contains(Dir1()->visualRect(current));
        };
        QTRY_COMPARE_WITH_TIMEOUT(Rows(Dir1(), Dir1()->rootIndex()).size(), 3003, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(inView(), 30000);

        Dir1()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(Dir1()->verticalScrollBar()->value(), 0);
        // A folder saved beside the chosen one: the list reads the folder again, and stays put.
        QVERIFY(QDir().mkdir(world->drive + QStringLiteral("/zz new")));
        QTRY_COMPARE_WITH_TIMEOUT(Rows(Dir1(), Dir1()->rootIndex()).size(), 3004, 30000);
        QTest::qWait(200); // let any late reaction to the change run before looking
        QCOMPARE(Dir1()->verticalScrollBar()->value(), 0);
        QVERIFY(!inView());
        QVERIFY(Text1()->text().isEmpty());
    }

    // Lock and Unlock leave open branches open and the list where the user scrolled it.
    void lockAndUnlockKeepBranchesAndScrolling()
    {
        for (int i = 0; i < 300; ++i)
            QVERIFY(QDir().mkdir(world->data + QStringLiteral("/g%1").arg(i, 3, 10, QLatin1Char('0'))));
        QVERIFY(world->window().SetFolderListPath(world->data + "/mnt/plain"));
        const QPersistentModelIndex data(Row(Dir1(), Dir1()->rootIndex(), "data"));
        QTRY_COMPARE(Rows(Dir1(), data).size(), 305);
        const QPersistentModelIndex mnt(Row(Dir1(), data, "mnt"));
        QVERIFY(world->window().SetFolderListPath(world->data + "/g150"));
        QVERIFY(Dir1()->isExpanded(data));
        QVERIFY(Dir1()->isExpanded(mnt));
        QScrollBar* bar = Dir1()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);

        world->Click("Protect");
        QTRY_COMPARE(Rows(Dir1(), data).size(), 304);
        QVERIFY(Dir1()->isExpanded(data));
        QVERIFY(Dir1()->isExpanded(mnt));
        QCOMPARE(bar->value(), scrolled);
        world->Click("Unprotect");
        QTRY_COMPARE(Rows(Dir1(), data).size(), 305);
        QVERIFY(Dir1()->isExpanded(data));
        QVERIFY(Dir1()->isExpanded(mnt));
        QCOMPARE(bar->value(), scrolled);
        QCOMPARE(Dir1()->currentIndex().data().toString(), QStringLiteral("g150"));
    }

    void bannerOpensTheInstructions_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("opened");
        QTest::newRow("click") << "click" << 1;
        QTest::newRow("Space") << "space" << 1;
        QTest::newRow("Enter") << "enter" << 1;
        QTest::newRow("pressed, but released off the picture") << "drag off" << 0;
        QTest::newRow("right button") << "right" << 0;
    }
    void bannerOpensTheInstructions()
    {
        QFETCH(QString, how);
        QFETCH(int, opened);
        auto* banner = world->Find<QLabel>("Image2");
        QCOMPARE(banner->cursor().shape(), Qt::PointingHandCursor);
        if (how == "click") {
            QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(100, 15));
        } else if (how == "space" || how == "enter") {
            banner->setFocus();
            QTest::keyClick(banner, how == "space" ? Qt::Key_Space : Qt::Key_Return);
        } else if (how == "drag off") {
            QTest::mousePress(banner, Qt::LeftButton, {}, QPoint(100, 15));
            QTest::mouseRelease(banner, Qt::LeftButton, {}, QPoint(100, 60));
        } else {
            QTest::mouseClick(banner, Qt::RightButton, {}, QPoint(100, 15));
        }
        std::vector<std::string> expected;
        if (opened == 1)
            expected.push_back(Utf8(Page()));
        QCOMPARE(world->fakes.browser.opened, expected);
        QCOMPARE(Shown(world->fakes.messages), QStringList());
    }

    // Hosted in the main window, the banner opens the very address its caption names.
    void bannerOpensTheAddressInTheCaption()
    {
        bolthold::ui::Form1 form(world->fakes.Services().productPage, [this](QWidget* parent) -> QWidget* {
            return new bolthold::ui::Locker(world->fakes.Services(), parent);
        });
        form.show();
        auto* banner = form.findChild<QLabel*>("Image2");
        QVERIFY(banner);
        QTest::mouseClick(banner, Qt::LeftButton);
        QCOMPARE(world->fakes.browser.opened.size(), std::size_t{1});
        const std::string& opened = world->fakes.browser.opened[0];
        QCOMPARE(form.windowTitle(), Q(texts::MainCaption(opened)));
        QVERIFY2(form.windowTitle().endsWith(Q(opened)), qPrintable(form.windowTitle()));
        QCOMPARE(Shown(world->fakes.messages), QStringList());
    }
};

QTEST_MAIN(LockerWindowTest)
#include "tst_locker_window.moc"
