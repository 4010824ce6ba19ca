// The real Qt adapters of the core's interfaces: the message box (title, icon, buttons, text and
// answer, read off the box while it is up), the browser, the busy cursor and the event pump.
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <bolthold/platform/qt/Browser.h>
#include <bolthold/platform/qt/BusyCursor.h>
#include <bolthold/platform/qt/EventPump.h>
#include <bolthold/platform/qt/MessageBoxes.h>

#include "UiTestKit.h"

#include <optional>
#include <string>
#include <vector>

namespace core = bolthold::core;
using bolthold::platform::QtMessageBoxes;

// Receives what the desktop would be asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to open, in arrival order; the browser tests expect exactly one entry equal
    // to the page, or none at all.
    std::vector<QUrl> opened;
public slots:
    // A slot because QDesktopServices::setUrlHandler names it by the string "open" and invokes it
    // that way.
    void open(const QUrl& url) { opened.push_back(url); }
};

class QtAdaptersTest : public QObject
{
    Q_OBJECT

private:
    // init emplaces a new one before every test function and cleanup resets it, so no test sees
    // what another left behind.
    std::optional<bolthold::uitest::Sandbox> sandbox_;

private slots:
    void init()
    {
        sandbox_.emplace();
        QVERIFY(sandbox_->valid());
    }
    void cleanup() { sandbox_.reset(); }

    void messageBoxShowsAndAnswers_data()
    {
        QTest::addColumn<core::Icon>("icon");
        QTest::addColumn<core::Buttons>("buttons");
        // Carried as int in the data table; the test casts it back to QMessageBox::StandardButton
        // to find the button to click.
        QTest::addColumn<int>("press"); // QMessageBox::StandardButton
        QTest::addColumn<int>("shownIcon");
        QTest::addColumn<core::Answer>("answer");
        // Each row pairs a core icon and button set with the Qt icon the box must show and the
        // answer the pressed button must map to; for example, Exclamation must appear as
        // QMessageBox::Warning.
        QTest::newRow("information, Yes")
            << core::Icon::Information << core::Buttons::YesNo << int(QMessageBox::Yes)
            << int(QMessageBox::Information) << core::Answer::Yes;
        QTest::newRow("information, No")
            << core::Icon::Information << core::Buttons::YesNo << int(QMessageBox::No)
            << int(QMessageBox::Information) << core::Answer::No;
        QTest::newRow("exclamation") << core::Icon::Exclamation << core::Buttons::Ok << int(QMessageBox::Ok)
                                     << int(QMessageBox::Warning) << core::Answer::Ok;
        QTest::newRow("critical") << core::Icon::Critical << core::Buttons::Ok << int(QMessageBox::Ok)
                                  << int(QMessageBox::Critical) << core::Answer::Ok;
        QTest::newRow("no icon") << core::Icon::None << core::Buttons::Ok << int(QMessageBox::Ok)
                                 << int(QMessageBox::NoIcon) << core::Answer::Ok;
    }
    void messageBoxShowsAndAnswers()
    {
        QFETCH(core::Icon, icon);
        QFETCH(core::Buttons, buttons);
        QFETCH(int, press);
        QFETCH(int, shownIcon);
        QFETCH(core::Answer, answer);

        QString title;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        // -1 is no QMessageBox::Icon value, so the "no icon" row, which expects NoIcon (0), cannot
        // pass on the initial value.
        int seenIcon = -1;
        QMessageBox::StandardButtons seenButtons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        bool modal = false;
        bool seen = false;
        // Show runs a modal loop and returns only once the box closes, so the inspection is queued
        // on a zero timer. It fires inside that loop while the box is the active modal widget,
        // records what it shows, then clicks to end the loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Without a box nothing is recorded and seen stays false.
            if (box == nullptr)
                return;
            seen = true;
            title = box->windowTitle();
            text = box->text();
            format = box->textFormat();
            seenIcon = int(box->icon());
            seenButtons = box->standardButtons();
            // defaultButton() gives the push button; standardButton maps it back to its enum so it
            // can be compared with QMessageBox::Yes.
            defaultButton = box->standardButton(box->defaultButton());
            modal = box->isModal();
            // The click closes the box, and Show returns the answer mapped from this button.
            box->button(QMessageBox::StandardButton(press))->click();
        });
        QtMessageBoxes boxes;
        // UTF-8 text with CR LF breaks and something that would be markup in rich text.
        const core::Answer got = boxes.Show("first <b>Ü</b>\r\n\r\nsecond 写真", icon, buttons);

        QVERIFY(seen);
        QCOMPARE(got, answer);
        QCOMPARE(title, QStringLiteral("Bolthold"));
        // CR LF pairs must arrive as LF, and the <b> tags and non-ASCII letters unchanged; the
        // PlainText check below keeps the tags literal.
        QCOMPARE(text, QStringLiteral("first <b>Ü</b>\n\nsecond 写真"));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(seenIcon, shownIcon);
        QVERIFY(modal);
        const bool yesNo = buttons == core::Buttons::YesNo;
        QCOMPARE(seenButtons,
                 yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::StandardButtons(QMessageBox::Ok));
        // Only Yes/No rows check the default button; Ok rows leave it unchecked.
        if (yesNo)
            QCOMPARE(defaultButton, QMessageBox::Yes);
    }

    // Escape on a question answers No.
    void escapeAnswersNo()
    {
        bool seen = false;
        // Same zero-timer pattern: Escape goes to whichever modal widget is active once Show's
        // loop is running.
        QTimer::singleShot(0, [&seen] {
            QWidget* box = QApplication::activeModalWidget();
            if (box == nullptr)
                return;
            seen = true;
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QtMessageBoxes boxes;
        QCOMPARE(boxes.Show("Continue ?", core::Icon::Information, core::Buttons::YesNo), core::Answer::No);
        QVERIFY(seen);
    }

    // The address reaches the desktop as the very page it names.
    void browserOpensTheAddress_data()
    {
        QTest::addColumn<QUrl>("page");
        QTest::newRow("plain") << QUrl::fromLocalFile(
            QStringLiteral("/usr/share/bolthold/instructions.html"));
        QTest::newRow("spaces and letters beyond ASCII") << QUrl::fromLocalFile(
            QStringLiteral("/opt/my apps/Übung 写真/share/bolthold/instructions.html"));
        QTest::newRow("characters a URL escapes")
            << QUrl::fromLocalFile(QStringLiteral("/opt/a#b%c?d/share/bolthold/instructions.html"));
    }
    void browserOpensTheAddress()
    {
        QFETCH(QUrl, page);
        UrlCatcher catcher;
        // Any file URL that QDesktopServices is asked to open goes to catcher.open instead of the
        // desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        bolthold::platform::QtBrowser browser;
        // The page goes in as its string form, so the escapes for spaces, "#", "%" and "?" must
        // survive the trip for the URL to come back equal.
        const bool opened = browser.Open(page.toString().toStdString());
        // Unregistered before the checks, because a failing QVERIFY returns at once and would
        // otherwise leave the handler set for later tests.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(opened);
        QCOMPARE(catcher.opened, std::vector<QUrl>{page});
        // Comparing the decoded local paths shows the file reached is the very one named, "#b%c?d"
        // included.
        QCOMPARE(catcher.opened[0].toLocalFile(), page.toLocalFile());
    }

    // An address that is no URL reaches no browser. (Qt hands even such an address to a handler
    // registered for its scheme, so none is registered for this one.)
    void browserSaysWhenItCannotOpen()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        bolthold::platform::QtBrowser browser;
        // The unclosed bracket leaves the host unparsable, so no URL can be built from this
        // address.
        const bool opened = browser.Open("http://[::1/instructions.html");
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(!opened);
        QVERIFY(catcher.opened.empty());
    }

    // The wait cursor while busy, the windows repainted first, and the user's input kept waiting.
    void busyCursorShowsTheWaitCursor()
    {
        // Precondition: no override cursor left over, since the last check expects the stack empty
        // again.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        int queuedRan = 0;
        // Queued before Begin; queuedRan being 1 right after Begin shows that Begin delivered the
        // pending events before returning.
        QMetaObject::invokeMethod(
            qApp, [&queuedRan] { ++queuedRan; }, Qt::QueuedConnection);
        bolthold::platform::QtBusyCursor busy;
        busy.Begin();
        const QCursor* cursor = QGuiApplication::overrideCursor();
        QVERIFY(cursor != nullptr);
        QCOMPARE(cursor->shape(), Qt::WaitCursor);
        QCOMPARE(queuedRan, 1);
        busy.End();
        // End must pop exactly the one cursor that Begin pushed.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // Another override cursor set before stays after.
    void busyCursorRestoresTheCursorBefore()
    {
        // Pushes a cursor of the test's own onto Qt's override stack, so End must undo only its
        // own level.
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
        bolthold::platform::QtBusyCursor busy;
        busy.Begin();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        busy.End();
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        // Pops the test's own cursor so later tests start with none.
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void eventPumpRunsWhatIsQueued()
    {
        int ran = 0;
        // One event of each kind, a zero timer and a queued call; neither runs until events are
        // processed, as the check for 0 shows.
        QTimer::singleShot(0, [&ran] { ++ran; });
        QMetaObject::invokeMethod(
            qApp, [&ran] { ++ran; }, Qt::QueuedConnection);
        QCOMPARE(ran, 0);
        bolthold::platform::QtEventPump pump;
        pump.ProcessPending();
        // One ProcessPending call must deliver both.
        QCOMPARE(ran, 2);
    }
};

// QTEST_MAIN creates a QApplication, which the message boxes and override cursors need.
QTEST_MAIN(QtAdaptersTest)
#include "tst_qt_adapters.moc"
