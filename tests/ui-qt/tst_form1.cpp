// The main window's shell: caption, menu, the client area that holds the working controls.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <bolthold/gate/Form1.h>
#include <bolthold/platform/ProductPage.h>
#include <bolthold/platform/testing/Fakes.h>

using bolthold::gate::Form1;
using bolthold::platform::MessageAnswer;

class Form1Test : public QObject
{
    Q_OBJECT

private:
    bolthold::platform::ScriptedMessageBoxes messages_;

private slots:
    void init() { messages_.Reset(); }

    void captionNamesTheProductPage()
    {
        Form1 form(messages_);
        const QUrl page = bolthold::platform::ProductPageUrl();
        QVERIFY(page.isLocalFile());
        QVERIFY(page.toLocalFile().endsWith(QStringLiteral("/resources/instructions.html")));
        QCOMPARE(form.windowTitle(),
                 QStringLiteral("Bolthold Version 5.0       Product Page: ") + page.toString());
    }

    void productPagePrefersTheInstalledCopy()
    {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const QUrl fromSources = bolthold::platform::ProductPageUrl(bin);
        QVERIFY(fromSources.toLocalFile().endsWith(QStringLiteral("/resources/instructions.html")));

        QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("share/bolthold"))));
        QFile page(prefix.filePath(QStringLiteral("share/bolthold/instructions.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        QCOMPARE(bolthold::platform::ProductPageUrl(bin),
                 QUrl::fromLocalFile(QFileInfo(page.fileName()).canonicalFilePath()));
    }

    void menuHoldsTheResetCommand()
    {
        Form1 form(messages_);
        const QList<QAction*> top = form.menuBar()->actions();
        QCOMPARE(top.size(), 1);
        QCOMPARE(top[0]->text(), QStringLiteral("File"));
        QMenu* file = top[0]->menu();
        QVERIFY(file != nullptr);
        QCOMPARE(file->objectName(), QStringLiteral("Help"));
        QCOMPARE(file->actions().size(), 1);
        QCOMPARE(file->actions()[0]->objectName(), QStringLiteral("CreaSecPass"));
        QCOMPARE(file->actions()[0]->text(), QStringLiteral("Change / Create Secure Password"));
    }

    void resetAsksFirst_data()
    {
        QTest::addColumn<MessageAnswer>("answer");
        QTest::addColumn<int>("confirmed");
        QTest::newRow("Yes") << MessageAnswer::Yes << 1;
        QTest::newRow("No") << MessageAnswer::No << 0;
    }
    void resetAsksFirst()
    {
        QFETCH(MessageAnswer, answer);
        QFETCH(int, confirmed);
        Form1 form(messages_);
        QSignalSpy spy(&form, &Form1::resetConfirmed);
        messages_.QueueAnswer(answer);
        form.findChild<QAction*>(QStringLiteral("CreaSecPass"))->trigger();
        QCOMPARE(messages_.shown.size(), std::size_t{1});
        QVERIFY(messages_.shown[0].text.endsWith(QStringLiteral("\r\n\r\nContinue ?")));
        QCOMPARE(spy.count(), confirmed);
    }

    void bodyFillsTheClientArea()
    {
        QWidget* made = nullptr;
        QWidget* parentGiven = nullptr;
        int calls = 0;
        Form1 form(messages_, [&](QWidget* parent) {
            ++calls;
            parentGiven = parent;
            made = new QWidget(parent);
            made->setObjectName(QStringLiteral("Locker"));
            return made;
        });
        form.show();
        QCOMPARE(calls, 1);
        QCOMPARE(form.Body(), made);
        QCOMPARE(parentGiven, form.centralWidget());
        QCOMPARE(made->parentWidget(), form.centralWidget());
        // 8460 x 4905 twips below the menu.
        QCOMPARE(form.centralWidget()->size(), QSize(564, 327));
        QCOMPARE(made->geometry(), QRect(0, 0, 564, 327));
        QCOMPARE(form.centralWidget()->y(), form.menuBar()->geometry().bottom() + 1);
        QCOMPARE(form.centralWidget()->font().family(), QStringLiteral("Arial"));
        QCOMPARE(form.centralWidget()->font().pointSize(), 18);
        // Fixed size: the working controls sit at fixed positions.
        QCOMPARE(form.minimumSize(), form.maximumSize());
    }

    void noBodyLeavesTheClientAreaEmpty()
    {
        Form1 form(messages_);
        form.show();
        QVERIFY(form.Body() == nullptr);
        QVERIFY(form.centralWidget()->findChildren<QWidget*>().isEmpty());
        QCOMPARE(form.centralWidget()->size(), QSize(564, 327));
    }

    void backgroundTakesTheMenuColour()
    {
        // A menu colour unlike the window colour, so the check tells them apart.
        const QPalette before = QApplication::palette("QMenu");
        QPalette menu = before;
        menu.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
        QApplication::setPalette(menu, "QMenu");
        Form1 form(messages_);
        QApplication::setPalette(before, "QMenu");
        QVERIFY(form.centralWidget()->autoFillBackground());
        QCOMPARE(form.centralWidget()->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
    }

    void closingReportsTheUnload()
    {
        Form1 form(messages_);
        QSignalSpy spy(&form, &Form1::unloaded);
        form.show();
        QVERIFY(form.close());
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(Form1Test)
#include "tst_form1.moc"
