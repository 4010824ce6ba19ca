// The real Qt adapters: the message box (title, icon, buttons and answer, read off the box while it is
// up) and the event pump.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <bolthold/platform/EventPump.h>
#include <bolthold/platform/MessageBoxes.h>

using bolthold::platform::MessageAnswer;
using bolthold::platform::MessageButtons;
using bolthold::platform::MessageIcon;
using bolthold::platform::QtMessageBoxes;

class QtAdaptersTest : public QObject
{
    Q_OBJECT

private slots:
    void showsAndAnswers_data()
    {
        QTest::addColumn<MessageIcon>("icon");
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<int>("press"); // QMessageBox::StandardButton
        QTest::addColumn<int>("shownIcon");
        QTest::addColumn<MessageAnswer>("answer");
        QTest::newRow("information, Yes")
            << MessageIcon::Information << MessageButtons::YesNo << int(QMessageBox::Yes)
            << int(QMessageBox::Information) << MessageAnswer::Yes;
        QTest::newRow("information, No")
            << MessageIcon::Information << MessageButtons::YesNo << int(QMessageBox::No)
            << int(QMessageBox::Information) << MessageAnswer::No;
        QTest::newRow("exclamation") << MessageIcon::Exclamation << MessageButtons::Ok << int(QMessageBox::Ok)
                                     << int(QMessageBox::Warning) << MessageAnswer::Ok;
        QTest::newRow("critical") << MessageIcon::Critical << MessageButtons::Ok << int(QMessageBox::Ok)
                                  << int(QMessageBox::Critical) << MessageAnswer::Ok;
        QTest::newRow("no icon") << MessageIcon::None << MessageButtons::Ok << int(QMessageBox::Ok)
                                 << int(QMessageBox::NoIcon) << MessageAnswer::Ok;
    }
    void showsAndAnswers()
    {
        QFETCH(MessageIcon, icon);
        QFETCH(MessageButtons, buttons);
        QFETCH(int, press);
        QFETCH(int, shownIcon);
        QFETCH(MessageAnswer, answer);

        QString title;
        QString text;
        int seenIcon = -1;
        QMessageBox::StandardButtons seenButtons;
        bool modal = false;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            seen = true;
            title = box->windowTitle();
            text = box->text();
            seenIcon = int(box->icon());
            seenButtons = box->standardButtons();
            modal = box->isModal();
            box->button(QMessageBox::StandardButton(press))->click();
        });
        QtMessageBoxes boxes;
        const MessageAnswer got = boxes.Show(QStringLiteral("first\r\n\r\nsecond"), icon, buttons);

        QVERIFY(seen);
        QCOMPARE(got, answer);
        QCOMPARE(title, QStringLiteral("Bolthold"));
        QCOMPARE(text, QStringLiteral("first\n\nsecond"));
        QCOMPARE(seenIcon, shownIcon);
        QVERIFY(modal);
        QCOMPARE(seenButtons, buttons == MessageButtons::YesNo
                                  ? QMessageBox::Yes | QMessageBox::No
                                  : QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void eventPumpRunsWhatIsQueued()
    {
        int ran = 0;
        QTimer::singleShot(0, [&ran] { ++ran; });
        QMetaObject::invokeMethod(
            qApp, [&ran] { ++ran; }, Qt::QueuedConnection);
        QCOMPARE(ran, 0);
        bolthold::platform::QtEventPump pump;
        pump.ProcessPending();
        QCOMPARE(ran, 2);
    }
};

QTEST_MAIN(QtAdaptersTest)
#include "tst_qt_adapters.moc"
