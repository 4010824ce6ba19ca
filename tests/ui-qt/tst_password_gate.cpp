// The gate window and App, which drives the windows through the core's window flow: the gate's two
// modes on screen, its design and focus, Enter wired to the core with its notices, the busy cursor
// while a password is hashed, and the flow's road through the real windows. What the gate and the
// flow decide is the core's and is tested there.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <bolthold/core/Design.h>
#include <bolthold/core/PasswordGate.h>
#include <bolthold/core/SettingsKeys.h>
#include <bolthold/core/Texts.h>
#include <bolthold/platform/qt/BusyCursor.h>

#include "App.h"
#include "QtText.h"
#include "UiTestKit.h"

namespace core = bolthold::core;
namespace design = bolthold::core::design;
namespace texts = bolthold::core::texts;
using bolthold::ui::App;
using bolthold::ui::Q;
using bolthold::ui::Utf8;
using bolthold::uitest::Box;
using bolthold::uitest::Child;
using bolthold::uitest::Fakes;
using bolthold::uitest::FileStore;
using bolthold::uitest::Sandbox;
using bolthold::uitest::Shown;
using bolthold::uitest::TabOrder;

namespace {

const QString kRight = QStringLiteral("Correct Horse 9!");

// Whether typed opens a gate on store, asked of the core itself.
bool Passes(core::SettingsStore& store, const std::string& typed)
{
    const std::optional<std::string> record = store.Read(core::keys::Password);
    if (!record || record->empty())
        return false;
    core::testing::CountingBusy busy;
    core::PasswordGate gate(store, busy);
    return gate.Submit(typed, typed).passed;
}

// The real busy cursor, watched: the cursor shape while a password is hashed, and a hook that
// runs meanwhile, to try what a user might.
class WatchedCursor final : public core::BusyIndicator
{
public:
    void Begin() override
    {
        real_.Begin();
        ++begun;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        shapes.push_back(cursor != nullptr ? int(cursor->shape()) : -1);
        if (during)
            during();
    }
    void End() override
    {
        real_.End();
        ++ended;
    }

    std::vector<int> shapes;
    int begun = 0;
    int ended = 0;
    std::function<void()> during;

private:
    bolthold::platform::QtBusyCursor real_;
};

} // namespace

// Runs a checking helper and leaves the test at its first failure, as QVERIFY would.
#define CHECKED(call)                                                                                        \
    do {                                                                                                     \
        call;                                                                                                \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

class PasswordGateTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Sandbox> sandbox_;
    std::unique_ptr<Fakes> fakes_;
    std::unique_ptr<App> app_;
    std::unique_ptr<QSignalSpy> ended_;
    std::string rightRecord_; // a record for kRight, made once: each hash takes a while
    int boxesWhileBusy_ = 0;

    // A start of the program on store (the scripted one unless given) with the busy indicator.
    App& Start(core::SettingsStore* store = nullptr, core::BusyIndicator* busy = nullptr)
    {
        app_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app_ = std::make_unique<App>(fakes_->Services(store != nullptr ? *store : fakes_->store,
                                                      busy != nullptr ? *busy : fakes_->busy));
        ended_ = std::make_unique<QSignalSpy>(app_.get(), &App::ended);
        app_->Start();
        return *app_;
    }

    // A later start of the program on the real store: everything read again from the file.
    App& Restart(FileStore& file)
    {
        app_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Start(&file.Reopen());
    }

    QWidget* Gate() const { return app_->Gate(); }
    QLineEdit* Text1() const { return Child<QLineEdit>(Gate(), "Text1"); }
    QLineEdit* Text2() const { return Child<QLineEdit>(Gate(), "Text2"); }
    QPushButton* Command1() const { return Child<QPushButton>(Gate(), "Command1"); }
    QLabel* Label(const char* name) const { return Child<QLabel>(Gate(), name); }

    // Types text key by key; characters beyond ASCII come as key events carrying their text, as
    // from a keyboard layout or an input method.
    static void Type(QLineEdit* box, const QString& text)
    {
        box->clear();
        for (const char32_t codePoint : text.toUcs4()) {
            const QString ch = QString::fromUcs4(&codePoint, 1);
            if (codePoint < 0x80) {
                QTest::keyClicks(box, ch);
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ch);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, ch);
            QApplication::sendEvent(box, &press);
            QApplication::sendEvent(box, &release);
        }
        QCOMPARE(box->text(), text);
    }

    // Enter by the key in the box that has the focus, or by the button.
    void Submit(QWidget* box, Qt::Key key, bool byKey)
    {
        if (byKey)
            QTest::keyClick(box, key);
        else
            QTest::mouseClick(Command1(), Qt::LeftButton);
    }

    void EnterPassword(const QString& text)
    {
        CHECKED(Type(Text1(), text));
        QTest::mouseClick(Command1(), Qt::LeftButton);
    }

    void CreatePassword(const QString& first, const QString& second)
    {
        CHECKED(Type(Text1(), first));
        CHECKED(Type(Text2(), second));
        QTest::mouseClick(Command1(), Qt::LeftButton);
    }

    void PassGateWithRightPassword(core::SettingsStore& store)
    {
        QVERIFY(store.Write(core::keys::Password, rightRecord_));
        Start(&store);
        CHECKED(EnterPassword(kRight));
        CHECKED(VerifyGatePassed());
    }

    void VerifyGatePassed()
    {
        QCOMPARE(Shown(fakes_->messages), QStringList());
        QVERIFY(app_->Gate() == nullptr);
        QVERIFY(app_->MainWindow() != nullptr);
        QVERIFY(app_->MainWindow()->isVisible());
        QCOMPARE(ended_->count(), 0);
    }

    void VerifyStillAtGate()
    {
        QVERIFY(Gate() != nullptr);
        QVERIFY(Gate()->isVisible());
        QVERIFY(app_->MainWindow() == nullptr);
        QCOMPARE(ended_->count(), 0);
    }

    void VerifyCreateMode()
    {
        QVERIFY(Gate() != nullptr);
        QVERIFY(Gate()->isVisible());
        QCOMPARE(Gate()->windowTitle(), Q(texts::GateCaption));
        for (const char* name : {"Label1", "Label2", "Label3", "Text1", "Text2", "Command1"})
            QVERIFY2(Child<QWidget>(Gate(), name)->isVisible(), name);
        QCOMPARE(Label("Label1")->text(), Q(texts::CreatePrompt));
        QCOMPARE(Label("Label3")->text(), Q(texts::RepeatPrompt));
        QCOMPARE(Label("Label2")->text(), Q(texts::RememberPrompt));
        QCOMPARE(Command1()->text(), Q(texts::EnterButton));
        QCOMPARE(TabOrder(Text1()), (QStringList{"Text1", "Text2", "Command1"}));
    }

    void VerifyEnterMode()
    {
        QVERIFY(Gate() != nullptr);
        QVERIFY(Gate()->isVisible());
        QCOMPARE(Gate()->windowTitle(), Q(texts::GateCaption));
        QVERIFY(!Label("Label1")->isVisible());
        QVERIFY(!Label("Label3")->isVisible());
        QVERIFY(!Text2()->isVisible());
        QVERIFY(Text1()->isVisible());
        QVERIFY(Label("Label2")->isVisible());
        QCOMPARE(Label("Label2")->text(), Q(texts::EnterPrompt));
        QVERIFY(Command1()->isVisible());
        QCOMPARE(Command1()->text(), Q(texts::EnterButton));
        QCOMPARE(TabOrder(Text1()), (QStringList{"Text1", "Command1"}));
    }

    void TriggerReset(core::Answer answer)
    {
        fakes_->messages.QueueAnswer(answer);
        Child<QAction>(app_->MainWindow(), "CreaSecPass")->trigger();
        QCOMPARE(Shown(fakes_->messages),
                 QStringList{Box(texts::ResetQuestion(), core::Icon::Information, core::Buttons::YesNo)});
        fakes_->messages.shown.clear();
    }

private slots:
    void initTestCase()
    {
        core::testing::ScriptedStore made;
        core::testing::CountingBusy busy;
        core::PasswordGate gate(made, busy);
        QVERIFY(gate.Submit(Utf8(kRight), Utf8(kRight)).passed);
        rightRecord_ = made.Value(core::keys::Password);
        QVERIFY(!rightRecord_.empty());
    }

    void init()
    {
        sandbox_ = std::make_unique<Sandbox>();
        QVERIFY(sandbox_->valid());
        fakes_ = std::make_unique<Fakes>();
        // No box may come up while a password is being hashed.
        boxesWhileBusy_ = 0;
        fakes_->messages.onShow = [this](const auto&) {
            if (fakes_->busy.busy || QGuiApplication::overrideCursor() != nullptr)
                ++boxesWhileBusy_;
        };
    }

    void cleanup()
    {
        app_.reset();
        ended_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(boxesWhileBusy_, 0);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        fakes_.reset();
        sandbox_.reset();
    }

    void opensInTheModeOfTheRecord_data()
    {
        QTest::addColumn<QString>("record"); // none, sealed, unreadable
        QTest::addColumn<bool>("create");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("no record: create mode") << "none" << true << QStringList();
        QTest::newRow("a record: enter mode") << "sealed" << false << QStringList();
        QTest::newRow("store unreadable: enter mode, and it says so")
            << "unreadable" << false << QStringList{Box(texts::PasswordUnreadable, core::Icon::Critical)};
    }
    void opensInTheModeOfTheRecord()
    {
        QFETCH(QString, record);
        QFETCH(bool, create);
        QFETCH(QStringList, boxes);
        if (record == "sealed")
            fakes_->store.values[std::string(core::keys::Password)] = rightRecord_;
        fakes_->store.unreadable = record == "unreadable";
        Start();
        QCOMPARE(Shown(fakes_->messages), boxes);
        if (create)
            CHECKED(VerifyCreateMode());
        else
            CHECKED(VerifyEnterMode());
        QCOMPARE(app_->Gate()->CreateMode(), create);
        QVERIFY(app_->MainWindow() == nullptr);
        QVERIFY(Text1()->text().isEmpty());
        // The first box has the keyboard.
        Gate()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Gate()));
        QCOMPARE(QApplication::focusWidget(), Text1());
        QCOMPARE(fakes_->store.writeCount, 0);
    }

    void boxesHideWhatIsTyped()
    {
        Start();
        CHECKED(VerifyCreateMode());
        for (QLineEdit* box : {Text1(), Text2()}) {
            QCOMPARE(box->echoMode(), QLineEdit::Password);
            QCOMPARE(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box), int('*'));
        }
        QVERIFY(Command1()->isDefault());
    }

    // Every control where the design puts it (twips at Qt's 96 DPI), in its Arial, with its text.
    void followsTheDesign()
    {
        Start();
        CHECKED(VerifyCreateMode());
        const auto pixels = [](int twips) { return design::TwipsToPixels(twips, 96); };
        QCOMPARE(Gate()->size(), QSize(pixels(design::Gate.width), pixels(design::Gate.height)));
        QCOMPARE(Gate()->minimumSize(), Gate()->maximumSize());
        for (const design::Control& control : design::Gate.controls) {
            const QByteArray name(control.name.data(), static_cast<qsizetype>(control.name.size()));
            auto* widget = Child<QWidget>(Gate(), name.constData());
            QCOMPARE(widget->geometry(), QRect(pixels(control.x), pixels(control.y), pixels(control.width),
                                               pixels(control.height)));
            QCOMPARE(widget->font().family(), QStringLiteral("Arial"));
            QCOMPARE(widget->font().pointSizeF(), control.points);
            QCOMPARE(widget->font().bold(), control.bold);
            QCOMPARE(widget->toolTip(), Q(control.tip));
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                QCOMPARE(label->text(), Q(control.text));
                QVERIFY(label->alignment() & Qt::AlignHCenter);
                QVERIFY(label->wordWrap());
                QCOMPARE(label->textFormat(), Qt::PlainText);
            } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
                QCOMPARE(button->text(), Q(control.text));
            }
        }
    }

    // Through the real store: the record written by the gate opens the gate of the next start.
    void createThenEnterAfterRestart_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("enterKey"); // press Enter in the box instead of clicking the button
        QTest::newRow("clicked") << kRight << false;
        QTest::newRow("Enter key") << kRight << true;
        QTest::newRow("beyond ASCII, typed as key events")
            << QStringLiteral("pässwörd ключ 密码 🙂") << true;
        QTest::newRow("empty password") << QString() << false;
    }
    void createThenEnterAfterRestart()
    {
        QFETCH(QString, secret);
        QFETCH(bool, enterKey);
        FileStore file(sandbox_->Path("config/Bolthold/system.conf"));
        Start(&file.store());
        CHECKED(VerifyCreateMode());
        CHECKED(Type(Text1(), secret));
        CHECKED(Type(Text2(), secret));
        const QPoint gateCentre = Gate()->frameGeometry().center();
        Submit(Text2(), Qt::Key_Return, enterKey);
        CHECKED(VerifyGatePassed());
        QCOMPARE(fakes_->busy.begun, 1);
        QCOMPARE(fakes_->busy.ended, 1);
        // The main window takes the gate's place (give or take the window frame).
        const QPoint offset = app_->MainWindow()->frameGeometry().center() - gateCentre;
        QVERIFY2(offset.manhattanLength() <= 8,
                 qPrintable(QStringLiteral("%1, %2").arg(offset.x()).arg(offset.y())));
        {
            FileStore onDisk(file.file());
            QVERIFY(!onDisk.store().Read(core::keys::Password).value_or(std::string()).empty());
        }

        Restart(file);
        CHECKED(VerifyEnterMode());
        QCOMPARE(Shown(fakes_->messages), QStringList());
        CHECKED(Type(Text1(), secret));
        Submit(Text1(), Qt::Key_Enter, enterKey);
        CHECKED(VerifyGatePassed());
        // The window hands the core the typed text as UTF-8.
        FileStore onDisk(file.file());
        QVERIFY(Passes(onDisk.store(), Utf8(secret)));
    }

    // Each refusal shows the core's notice and leaves the gate as it was, ready for another try.
    void refusalShowsTheNoticeAndKeepsTheGate_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("box");
        QTest::newRow("wrong password") << true << QStringLiteral("letmein") << QString()
                                        << Box(texts::WrongPassword, core::Icon::Critical);
        QTest::newRow("boxes differ")
            << false << kRight << kRight.toLower() << Box(texts::BoxesDiffer, core::Icon::Exclamation);
    }
    void refusalShowsTheNoticeAndKeepsTheGate()
    {
        QFETCH(bool, recorded);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, box);
        if (recorded)
            fakes_->store.values[std::string(core::keys::Password)] = rightRecord_;
        const int writesBefore = fakes_->store.writeCount;
        Start();
        if (recorded)
            CHECKED(EnterPassword(first));
        else
            CHECKED(CreatePassword(first, second));
        QCOMPARE(Shown(fakes_->messages), QStringList{box});
        CHECKED(VerifyStillAtGate());
        if (recorded)
            CHECKED(VerifyEnterMode());
        else
            CHECKED(VerifyCreateMode());
        QCOMPARE(Text1()->text(), first); // the typed text stays
        QCOMPARE(fakes_->store.writeCount, writesBefore);

        fakes_->messages.shown.clear();
        if (recorded)
            CHECKED(EnterPassword(kRight));
        else
            CHECKED(CreatePassword(first, first));
        CHECKED(VerifyGatePassed());
    }

    // The wait cursor is up while the password is hashed, and only then; meanwhile the gate will
    // not close nor start a second Enter, and no box comes up.
    void busyCursorWhileHashing_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("passes");
        QTest::newRow("creating") << false << kRight << true;
        QTest::newRow("entering the right password") << true << kRight << true;
        QTest::newRow("entering a wrong one") << true << QStringLiteral("guess") << false;
    }
    void busyCursorWhileHashing()
    {
        QFETCH(bool, recorded);
        QFETCH(QString, typed);
        QFETCH(bool, passes);
        if (recorded)
            fakes_->store.values[std::string(core::keys::Password)] = rightRecord_;
        WatchedCursor cursor;
        Start(nullptr, &cursor);
        bool closeRefused = false;
        bool stayed = false;
        cursor.during = [&] {
            closeRefused = !Gate()->close();
            QTest::mouseClick(Command1(), Qt::LeftButton);
            QTest::keyClick(Text1(), Qt::Key_Return);
            stayed = Gate()->isVisible();
        };
        if (recorded)
            CHECKED(EnterPassword(typed));
        else
            CHECKED(CreatePassword(typed, typed));

        QCOMPARE(cursor.shapes, std::vector<int>{int(Qt::WaitCursor)});
        QCOMPARE(cursor.begun, 1);
        QCOMPARE(cursor.ended, 1);
        QVERIFY(closeRefused);
        QVERIFY(stayed);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        if (passes) {
            CHECKED(VerifyGatePassed());
        } else {
            QCOMPARE(Shown(fakes_->messages), QStringList{Box(texts::WrongPassword, core::Icon::Critical)});
            CHECKED(VerifyStillAtGate());
        }
    }

    void closingTheGateEndsTheApplication()
    {
        Start();
        QTest::keyClick(Text1(), Qt::Key_Escape); // the gate has no Cancel
        CHECKED(VerifyStillAtGate());
        QVERIFY(Gate()->close());
        QCOMPARE(ended_->count(), 1);
        QVERIFY(app_->Gate() == nullptr);
        QVERIFY(app_->MainWindow() == nullptr);
        QCOMPARE(fakes_->store.writeCount, 0);
        QCOMPARE(Shown(fakes_->messages), QStringList());
    }

    // The road through the real windows: the gate passes to the main window; the reset asks (No
    // keeps the main window; Yes lets events run twice and brings the gate back in create mode, the
    // old password in force until the new one is written); closing the main window ends it all.
    void windowsFollowTheFlow()
    {
        CHECKED(PassGateWithRightPassword(fakes_->store));
        QWidget* main = app_->MainWindow();
        const int writes = fakes_->store.writeCount;
        CHECKED(TriggerReset(core::Answer::No));
        QCOMPARE(app_->MainWindow(), main);
        QVERIFY(main->isVisible());
        QVERIFY(app_->Gate() == nullptr);
        QCOMPARE(fakes_->pump.calls, 0);
        QCOMPARE(fakes_->store.writeCount, writes);

        CHECKED(TriggerReset(core::Answer::Yes));
        QVERIFY(app_->MainWindow() == nullptr);
        QCOMPARE(fakes_->pump.calls, 2);
        QCOMPARE(ended_->count(), 0);
        CHECKED(VerifyCreateMode());
        QVERIFY(Text1()->text().isEmpty());
        QCOMPARE(fakes_->store.Value(core::keys::Password), rightRecord_);

        CHECKED(CreatePassword(QStringLiteral("New One 2"), QStringLiteral("New One 2")));
        CHECKED(VerifyGatePassed());
        QVERIFY(Passes(fakes_->store, "New One 2"));
        QVERIFY(!Passes(fakes_->store, Utf8(kRight)));

        QVERIFY(app_->MainWindow()->close());
        QCOMPARE(ended_->count(), 1);
        QVERIFY(app_->MainWindow() == nullptr);
        QVERIFY(app_->Gate() == nullptr);
        QCOMPARE(Shown(fakes_->messages), QStringList());
    }

    // Through the real store: the next start still asks for the old password.
    void resetAbandonedEndsWithTheOldPassword()
    {
        FileStore file(sandbox_->Path("config/Bolthold/system.conf"));
        CHECKED(PassGateWithRightPassword(file.store()));
        CHECKED(TriggerReset(core::Answer::Yes));
        CHECKED(VerifyCreateMode());
        QVERIFY(Gate()->close());
        QCOMPARE(ended_->count(), 1);
        QVERIFY(app_->Gate() == nullptr);
        QVERIFY(app_->MainWindow() == nullptr);

        Restart(file);
        CHECKED(VerifyEnterMode());
        CHECKED(EnterPassword(kRight));
        CHECKED(VerifyGatePassed());
    }

    // A password pasted longer than a line edit takes by default (32,767 characters) is kept whole:
    // the password made of it opens the gate, the part a box would have kept does not.
    void aLongPastedPasswordIsKeptWhole()
    {
        const QString secret = QString(40000, QLatin1Char('p')) + QStringLiteral("the end");
        Start();
        CHECKED(VerifyCreateMode());
        QApplication::clipboard()->setText(secret);
        for (QLineEdit* box : {Text1(), Text2()}) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(box->text().size(), secret.size());
        }
        QApplication::clipboard()->clear();
        QTest::mouseClick(Command1(), Qt::LeftButton);
        CHECKED(VerifyGatePassed());
        QVERIFY(Passes(fakes_->store, Utf8(secret)));
        QVERIFY(!Passes(fakes_->store, Utf8(secret.left(32767))));
    }
};

QTEST_MAIN(PasswordGateTest)
#include "tst_password_gate.moc"
