// The main window's shell: the caption with the instructions page, the File menu and its reset
// command, the client area of the design that holds the working controls, and the unload on close.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <string>

#include <bolthold/core/Design.h>
#include <bolthold/core/Texts.h>
#include <bolthold/platform/qt/ProductPage.h>

#include "Form1.h"
#include "QtText.h"
#include "UiTestKit.h"

namespace design = bolthold::core::design;
namespace texts = bolthold::core::texts;
using bolthold::ui::Form1;
using bolthold::ui::Q;
using bolthold::ui::Utf8;

namespace {

// The design's client area at Qt's 96 DPI.
QSize ClientArea()
{
    return {design::TwipsToPixels(design::Main.width, 96), design::TwipsToPixels(design::Main.height, 96)};
}

} // namespace

class Form1Test : public QObject
{
    Q_OBJECT

private:
    std::optional<bolthold::uitest::Sandbox> sandbox_;
    // What the program hands the window: the address of the instructions page beside it.
    const std::string page_ = Utf8(bolthold::platform::ProductPageUrl().toString());

private slots:
    void init()
    {
        sandbox_.emplace();
        QVERIFY(sandbox_->valid());
    }
    void cleanup() { sandbox_.reset(); }

    // The caption names the page handed to the window: the instructions beside the program.
    void captionNamesTheInstructionsPage()
    {
        Form1 form(page_);
        QVERIFY(bolthold::platform::ProductPageUrl().isLocalFile());
        QVERIFY2(form.windowTitle().endsWith(QStringLiteral("Product Page: ") + Q(page_)),
                 qPrintable(form.windowTitle()));
    }

    // Installed or in the build tree, the page lies at share/bolthold beside the program's bin/.
    void instructionsPageLiesBesideTheProgram_data()
    {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<QString>("page");
        QTest::newRow("installed") << "/usr/bin"
                                   << "/usr/share/bolthold/instructions.html";
        QTest::newRow("under a prefix with spaces") << "/opt/my apps/bin"
                                                    << "/opt/my apps/share/bolthold/instructions.html";
        QTest::newRow("trailing separator") << "/usr/local/bin/"
                                            << "/usr/local/share/bolthold/instructions.html";
    }
    void instructionsPageLiesBesideTheProgram()
    {
        QFETCH(QString, programDir);
        QFETCH(QString, page);
        QCOMPARE(bolthold::platform::ProductPageUrl(programDir), QUrl::fromLocalFile(page));
    }

    void buildTreeHoldsThePageForTheProgram()
    {
        const QString programDir = QStringLiteral(BOLTHOLD_PROGRAM_DIR);
        QVERIFY2(QFileInfo(QDir(programDir).filePath(QStringLiteral("bolthold"))).isExecutable(),
                 qPrintable(programDir));
        const QString page = bolthold::platform::ProductPageUrl(programDir).toLocalFile();
        QVERIFY2(QFileInfo(page).isFile(), qPrintable(page));
        QVERIFY(QFileInfo(page).size() > 0);
    }

    void menuHoldsTheResetCommand()
    {
        Form1 form(page_);
        const QList<QAction*> top = form.menuBar()->actions();
        QCOMPARE(top.size(), 1);
        QCOMPARE(top[0]->text(), Q(texts::FileMenu));
        QMenu* file = top[0]->menu();
        QVERIFY(file != nullptr);
        QCOMPARE(file->objectName(), QStringLiteral("Help"));
        QCOMPARE(file->actions().size(), 1);
        QCOMPARE(file->actions()[0]->objectName(), QStringLiteral("CreaSecPass"));
        QCOMPARE(file->actions()[0]->text(), Q(texts::ResetCommand));
    }

    // The command is the window flow's, which asks first: the window only reports it, and stays.
    void resetCommandIsReported()
    {
        Form1 form(page_);
        QSignalSpy reset(&form, &Form1::resetRequested);
        QSignalSpy unloaded(&form, &Form1::unloaded);
        form.show();
        form.findChild<QAction*>(QStringLiteral("CreaSecPass"))->trigger();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(unloaded.count(), 0);
        QVERIFY(form.isVisible());
    }

    void bodyFillsTheClientArea()
    {
        QWidget* made = nullptr;
        QWidget* parentGiven = nullptr;
        int calls = 0;
        Form1 form(page_, [&](QWidget* parent) {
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
        // The design's client area below the menu.
        QCOMPARE(form.centralWidget()->size(), ClientArea());
        QCOMPARE(made->geometry(), QRect(QPoint(0, 0), ClientArea()));
        QCOMPARE(form.centralWidget()->y(), form.menuBar()->geometry().bottom() + 1);
        QCOMPARE(form.centralWidget()->font().family(), QStringLiteral("Arial"));
        QCOMPARE(form.centralWidget()->font().pointSizeF(), design::Main.points);
        // Fixed size: the working controls sit at fixed positions.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QCOMPARE(form.size(), ClientArea() + QSize(0, form.menuBar()->height()));
    }

    void noBodyLeavesTheClientAreaEmpty()
    {
        Form1 form(page_);
        form.show();
        QVERIFY(form.Body() == nullptr);
        QVERIFY(form.centralWidget()->findChildren<QWidget*>().isEmpty());
        QCOMPARE(form.centralWidget()->size(), ClientArea());
    }

    void backgroundTakesTheMenuColour()
    {
        // A menu colour unlike the window colour, so the check tells them apart.
        const QPalette before = QApplication::palette("QMenu");
        QPalette menu = before;
        menu.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
        QApplication::setPalette(menu, "QMenu");
        Form1 form(page_);
        QApplication::setPalette(before, "QMenu");
        QVERIFY(form.centralWidget()->autoFillBackground());
        QCOMPARE(form.centralWidget()->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
    }

    void closingReportsTheUnload()
    {
        Form1 form(page_);
        QSignalSpy spy(&form, &Form1::unloaded);
        form.show();
        QVERIFY(form.close());
        QCOMPARE(spy.count(), 1);
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(Form1Test)
#include "tst_form1.moc"
