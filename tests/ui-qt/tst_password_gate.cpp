// The start-up flow through the real windows: the gate in its two modes, the password record, the
// reset command and the closing rule.
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <bolthold/cipher/BlowFish.h>
#include <bolthold/gate/App.h>
#include <bolthold/gate/PasswordVerifier.h>

#include "GateFixture.h"

using bolthold::BlowFish;
using bolthold::gate::App;
using bolthold::gate::PasswordVerifier;
using bolthold::platform::MessageAnswer;
using bolthold::platform::MessageButtons;
using bolthold::platform::MessageIcon;

Q_DECLARE_METATYPE(std::string)

namespace {

const QString kCreateLabel1 =
    QStringLiteral("Please create a password which will prevent others using this program.");
const QString kCreateLabel2 = QStringLiteral(
    "You will need to enter this password every time you start this program. Please remember it.");
const QString kCreateLabel3 = QStringLiteral("Type it again below, to prevent spelling errors");
const QString kEnterPrompt = QStringLiteral("Please enter your password.");
const QString kWrongPassword = QStringLiteral("Sorry, wrong password.");
const QString kMismatch =
    QStringLiteral("There has been a spelling error - the two passwords do not match. Please try again");
const QString kDamaged =
    QStringLiteral("Your saved password is damaged and cannot be checked, so this program "
                   "cannot be opened. Nothing has been changed.");
const QString kUnreadable =
    QStringLiteral("Your saved password cannot be read from the settings store, so this "
                   "program cannot be opened. Nothing has been changed.");
const QString kNotSaved =
    QStringLiteral("Your password could not be saved, so it has not been set. Please try again.");
const QString kResetQuestion = QStringLiteral(
    "We use the MD5 message digest algorithm to encrypt your password. So far, this has proven to be "
    "unbreakable.\r\n\r\nHowever, if you choose an easy to guess password, all security becomes irrelevant. "
    "Try and choose a password only you would guess and longer than eight characters, with a mix of numbers, "
    "upper & lower case and other characters. All characters are accepted.\r\n\r\nContinue ?");

const QString kRight = QStringLiteral("Correct Horse 9!");

std::string Utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string Unseal(const std::string& record)
{
    BlowFish cipher;
    bool reported = false;
    cipher.SetReporter([&reported](const std::string&) { reported = true; });
    std::string text = cipher.DecryptString(record);
    return reported ? std::string("<reported>") : text;
}

std::string Seal(const std::string& text)
{
    BlowFish cipher;
    return cipher.EncryptString(text);
}

template <typename T> T* Find(QWidget* window, const char* name)
{
    T* child = window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (child == nullptr)
        qFatal("no control %s", name);
    return child;
}

// The controls that Tab visits from the first box, in order.
QStringList TabOrder(QWidget* first)
{
    QStringList names;
    QWidget* w = first;
    do {
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            names << w->objectName();
        w = w->nextInFocusChain();
    } while (w != first && names.size() < 20);
    return names;
}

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
    GateFixture fx_;
    std::unique_ptr<App> app_;
    std::unique_ptr<QSignalSpy> ended_;
    std::string sealedRight_; // a record for kRight, made once: each hash takes a while
    int boxesUnderBusyCursor_ = 0;

    App& Start()
    {
        app_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app_ = std::make_unique<App>(fx_.Services());
        ended_ = std::make_unique<QSignalSpy>(app_.get(), &App::ended);
        app_->Start();
        return *app_;
    }

    // A later start of the program: everything read again from disk.
    App& Restart()
    {
        app_.reset();
        fx_.OpenStore();
        fx_.messages.shown.clear();
        return Start();
    }

    QWidget* Gate() const { return app_->Gate(); }
    QLineEdit* Text1() const { return Find<QLineEdit>(Gate(), "Text1"); }
    QLineEdit* Text2() const { return Find<QLineEdit>(Gate(), "Text2"); }
    QPushButton* Command1() const { return Find<QPushButton>(Gate(), "Command1"); }
    QLabel* Label(const char* name) const { return Find<QLabel>(Gate(), name); }

    // Types text key by key; characters beyond Latin-1 come as key events carrying their text, as
    // from a keyboard layout or an input method.
    static void Type(QLineEdit* box, const QString& text)
    {
        box->clear();
        for (const uint codePoint : text.toUcs4()) {
            const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1);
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

    void EnterPassword(const QString& text)
    {
        Type(Text1(), text);
        QTest::mouseClick(Command1(), Qt::LeftButton);
    }

    void CreatePassword(const QString& first, const QString& second)
    {
        Type(Text1(), first);
        Type(Text2(), second);
        QTest::mouseClick(Command1(), Qt::LeftButton);
    }

    // Enter by the key in the box that has focus, or by the button.
    void Submit(QWidget* box, Qt::Key key, bool byKey)
    {
        if (byKey)
            QTest::keyClick(box, key);
        else
            QTest::mouseClick(Command1(), Qt::LeftButton);
    }

    void VerifyGatePassed()
    {
        QVERIFY(fx_.messages.shown.empty());
        QVERIFY(app_->Gate() == nullptr);
        QVERIFY(app_->MainWindow() != nullptr);
        QVERIFY(app_->MainWindow()->isVisible());
    }

    void PassGateWithRightPassword()
    {
        QVERIFY(fx_.Store().Write(QStringLiteral("root"), sealedRight_));
        Start();
        EnterPassword(kRight);
        QVERIFY(fx_.messages.shown.empty());
        QVERIFY(app_->MainWindow() != nullptr);
        QVERIFY(app_->MainWindow()->isVisible());
    }

    void VerifyCreateMode()
    {
        QVERIFY(Gate() != nullptr);
        QVERIFY(Gate()->isVisible());
        QCOMPARE(Gate()->windowTitle(), QStringLiteral("Enter your password"));
        for (const char* name : {"Label1", "Label2", "Label3", "Text1", "Text2", "Command1"})
            QVERIFY2(Find<QWidget>(Gate(), name)->isVisible(), name);
        QCOMPARE(Label("Label1")->text(), kCreateLabel1);
        QCOMPARE(Label("Label2")->text(), kCreateLabel2);
        QCOMPARE(Label("Label3")->text(), kCreateLabel3);
        QCOMPARE(TabOrder(Text1()), (QStringList{"Text1", "Text2", "Command1"}));
    }

    void VerifyEnterMode()
    {
        QVERIFY(Gate() != nullptr);
        QVERIFY(Gate()->isVisible());
        QVERIFY(!Label("Label1")->isVisible());
        QVERIFY(Label("Label2")->isVisible());
        QCOMPARE(Label("Label2")->text(), kEnterPrompt);
        QVERIFY(!Label("Label3")->isVisible());
        QVERIFY(!Text2()->isVisible());
        QVERIFY(Text1()->isVisible());
        QVERIFY(Command1()->isVisible());
        QCOMPARE(TabOrder(Text1()), (QStringList{"Text1", "Command1"}));
    }

    void VerifyStillAtGate()
    {
        QVERIFY(Gate() != nullptr);
        QVERIFY(Gate()->isVisible());
        QVERIFY(app_->MainWindow() == nullptr);
        QCOMPARE(ended_->count(), 0);
    }

    void VerifyOneMessage(const QString& text, MessageIcon icon)
    {
        QCOMPARE(fx_.messages.shown.size(), std::size_t{1});
        QCOMPARE(fx_.messages.shown[0].text, text);
        QVERIFY(fx_.messages.shown[0].icon == icon);
        QVERIFY(fx_.messages.shown[0].buttons == MessageButtons::Ok);
    }

private slots:
    void initTestCase() { sealedRight_ = Seal(PasswordVerifier::Create(Utf8(kRight))); }

    void init()
    {
        fx_.SetUp();
        // No box may come up over a busy cursor.
        boxesUnderBusyCursor_ = 0;
        fx_.messages.onShow = [this](const auto&) {
            if (QGuiApplication::overrideCursor() != nullptr)
                ++boxesUnderBusyCursor_;
        };
    }

    void cleanup()
    {
        app_.reset();
        ended_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(boxesUnderBusyCursor_, 0);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        fx_.TearDown();
    }

    void firstStartShowsCreateMode()
    {
        Start();
        CHECKED(VerifyCreateMode());
        QVERIFY(app_->MainWindow() == nullptr);
        QVERIFY(fx_.messages.shown.empty());
        QVERIFY(Text1()->text().isEmpty());
        for (QLineEdit* box : {Text1(), Text2()}) {
            QCOMPARE(box->echoMode(), QLineEdit::Password);
            QCOMPARE(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box), int('*'));
        }
        QVERIFY(Command1()->isDefault());
        QCOMPARE(Command1()->text(), QStringLiteral("Enter"));
        QVERIFY(fx_.RecordOnDisk().empty());
    }

    void gateLayout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("bold");
        // Twips divided by 15.
        QTest::newRow("Label1") << "Label1" << QRect(56, 8, 233, 33) << true;
        QTest::newRow("Text1") << "Text1" << QRect(56, 48, 233, 25) << false;
        QTest::newRow("Label3") << "Label3" << QRect(56, 80, 233, 33) << true;
        QTest::newRow("Text2") << "Text2" << QRect(56, 112, 233, 25) << false;
        QTest::newRow("Label2") << "Label2" << QRect(56, 144, 233, 41) << true;
        QTest::newRow("Command1") << "Command1" << QRect(112, 200, 113, 25) << false;
    }
    void gateLayout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(bool, bold);
        Start();
        QCOMPARE(Gate()->size(), QSize(340, 238));
        QWidget* control = Gate()->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->font().family(), QStringLiteral("Arial"));
        QCOMPARE(control->font().bold(), bold);
        if (auto* label = qobject_cast<QLabel*>(control)) {
            QVERIFY(label->alignment() & Qt::AlignHCenter);
            QVERIFY(label->wordWrap());
        }
    }

    void mismatchingBoxes_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("second differs") << kRight << QStringLiteral("Correct Horse 8!");
        QTest::newRow("letter case") << kRight << kRight.toLower();
        QTest::newRow("second empty") << kRight << QString();
        QTest::newRow("first empty") << QString() << kRight;
        QTest::newRow("trailing space") << kRight << kRight + QLatin1Char(' ');
    }
    void mismatchingBoxes()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        Start();
        CreatePassword(first, second);
        CHECKED(VerifyOneMessage(kMismatch, MessageIcon::Exclamation));
        CHECKED(VerifyStillAtGate());
        CHECKED(VerifyCreateMode());
        QCOMPARE(Text1()->text(), first);
        QVERIFY(fx_.RecordOnDisk().empty());
        QCOMPARE(fx_.Store().writes, 0);
    }

    void createThenEnterLater_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("enterKey"); // press Enter in the box instead of clicking the button
        QTest::newRow("plain, clicked") << kRight << false;
        QTest::newRow("plain, Enter key") << kRight << true;
        QTest::newRow("empty password") << QString() << false;
        QTest::newRow("any Unicode") << QStringLiteral("pässwörd ключ 密码 🙂") << true;
    }
    void createThenEnterLater()
    {
        QFETCH(QString, secret);
        QFETCH(bool, enterKey);
        Start();
        Type(Text1(), secret);
        Type(Text2(), secret);
        Submit(Text2(), Qt::Key_Return, enterKey);

        CHECKED(VerifyGatePassed());
        QVERIFY(app_->MainWindow()->windowTitle().startsWith(QStringLiteral("Bolthold Version 5.0")));
        // The record holds a sealed verifier, never the password.
        const std::string record = fx_.RecordOnDisk();
        QVERIFY(!record.empty());
        const std::string unsealed = Unseal(record);
        QVERIFY(PasswordVerifier::IsVerifier(unsealed));
        QVERIFY(unsealed.find(Utf8(secret)) == std::string::npos || secret.isEmpty());

        Restart();
        CHECKED(VerifyEnterMode());
        QVERIFY(fx_.messages.shown.empty());
        Type(Text1(), secret);
        Submit(Text1(), Qt::Key_Enter, enterKey);
        CHECKED(VerifyGatePassed());
        QCOMPARE(fx_.RecordOnDisk(), record); // entering does not rewrite a current record
    }

    void wrongPassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("other text") << QStringLiteral("letmein");
        QTest::newRow("wrong case") << kRight.toUpper();
        QTest::newRow("one letter's case") << QStringLiteral("correct Horse 9!");
        QTest::newRow("empty") << QString();
        QTest::newRow("prefix") << kRight.left(kRight.size() - 1);
        QTest::newRow("trailing space") << kRight + QLatin1Char(' ');
    }
    void wrongPassword()
    {
        QFETCH(QString, typed);
        QVERIFY(fx_.Store().Write(QStringLiteral("root"), sealedRight_));
        Start();
        CHECKED(VerifyEnterMode());
        EnterPassword(typed);
        CHECKED(VerifyOneMessage(kWrongPassword, MessageIcon::Critical));
        CHECKED(VerifyStillAtGate());
        CHECKED(VerifyEnterMode());
        QCOMPARE(Text1()->text(), typed); // the typed text stays
        QCOMPARE(fx_.RecordOnDisk(), sealedRight_);
    }

    void rightPasswordAfterAWrongOne()
    {
        QVERIFY(fx_.Store().Write(QStringLiteral("root"), sealedRight_));
        Start();
        EnterPassword(QStringLiteral("guess"));
        CHECKED(VerifyOneMessage(kWrongPassword, MessageIcon::Critical));
        EnterPassword(kRight);
        QCOMPARE(fx_.messages.shown.size(), std::size_t{1});
        QVERIFY(app_->MainWindow() != nullptr);
        QVERIFY(app_->Gate() == nullptr);
    }

    void busyCursorWhileHashing()
    {
        // The record is written while the hash is still fresh: the busy cursor must be up then.
        class CursorWatch final : public bolthold::platform::SettingsStore
        {
        public:
            explicit CursorWatch(bolthold::platform::SettingsStore& inner) : inner_(inner) {}
            std::string Read(const QString& key) const override { return inner_.Read(key); }
            bool Write(const QString& key, const std::string& value) override
            {
                const QCursor* cursor = QGuiApplication::overrideCursor();
                shapes.push_back(cursor ? int(cursor->shape()) : -1);
                return inner_.Write(key, value);
            }
            bool Remove(const QString& key) override { return inner_.Remove(key); }
            std::vector<int> shapes;

        private:
            bolthold::platform::SettingsStore& inner_;
        };
        CursorWatch watch(fx_.Store());
        App app({watch, fx_.messages, fx_.browser, fx_.pump});
        app.Start();
        Type(Find<QLineEdit>(app.Gate(), "Text1"), kRight);
        Type(Find<QLineEdit>(app.Gate(), "Text2"), kRight);
        QTest::mouseClick(Find<QPushButton>(app.Gate(), "Command1"), Qt::LeftButton);
        QCOMPARE(watch.shapes, std::vector<int>{int(Qt::WaitCursor)});
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(app.MainWindow() != nullptr);
    }

    void resetAnsweredNo()
    {
        CHECKED(PassGateWithRightPassword());
        QWidget* main = app_->MainWindow();
        fx_.messages.QueueAnswer(MessageAnswer::No);
        Find<QAction>(main, "CreaSecPass")->trigger();

        QCOMPARE(fx_.messages.shown.size(), std::size_t{1});
        QCOMPARE(fx_.messages.shown[0].text, kResetQuestion);
        QVERIFY(fx_.messages.shown[0].icon == MessageIcon::Information);
        QVERIFY(fx_.messages.shown[0].buttons == MessageButtons::YesNo);
        QCOMPARE(app_->MainWindow(), main);
        QVERIFY(main->isVisible());
        QVERIFY(app_->Gate() == nullptr);
        QCOMPARE(fx_.pump.calls, 0);
        QCOMPARE(ended_->count(), 0);
        QCOMPARE(fx_.RecordOnDisk(), sealedRight_);
    }

    void resetAnsweredYesReplacesThePassword()
    {
        CHECKED(PassGateWithRightPassword());
        fx_.messages.QueueAnswer(MessageAnswer::Yes);
        Find<QAction>(app_->MainWindow(), "CreaSecPass")->trigger();

        QCOMPARE(fx_.messages.shown.size(), std::size_t{1});
        QCOMPARE(fx_.messages.shown[0].text, kResetQuestion);
        QVERIFY(app_->MainWindow() == nullptr);
        QCOMPARE(fx_.pump.calls, 2);
        QCOMPARE(ended_->count(), 0);
        CHECKED(VerifyCreateMode());
        // The old password stays in force until the new one is written.
        QCOMPARE(fx_.RecordOnDisk(), sealedRight_);

        fx_.messages.shown.clear();
        CreatePassword(QStringLiteral("New One 2"), QStringLiteral("New One 3"));
        CHECKED(VerifyOneMessage(kMismatch, MessageIcon::Exclamation));
        QCOMPARE(fx_.RecordOnDisk(), sealedRight_);

        fx_.messages.shown.clear();
        CreatePassword(QStringLiteral("New One 2"), QStringLiteral("New One 2"));
        CHECKED(VerifyGatePassed());
        const std::string unsealed = Unseal(fx_.RecordOnDisk());
        QVERIFY(PasswordVerifier::Check(unsealed, "New One 2") == PasswordVerifier::Outcome::Match);
        QVERIFY(PasswordVerifier::Check(unsealed, Utf8(kRight)) == PasswordVerifier::Outcome::Mismatch);
    }

    void resetAbandonedKeepsTheOldPassword()
    {
        CHECKED(PassGateWithRightPassword());
        fx_.messages.QueueAnswer(MessageAnswer::Yes);
        Find<QAction>(app_->MainWindow(), "CreaSecPass")->trigger();
        CHECKED(VerifyCreateMode());
        QVERIFY(Gate()->close());

        QCOMPARE(ended_->count(), 1);
        QVERIFY(app_->Gate() == nullptr);
        QVERIFY(app_->MainWindow() == nullptr);
        QCOMPARE(fx_.RecordOnDisk(), sealedRight_);

        Restart();
        CHECKED(VerifyEnterMode());
        EnterPassword(kRight);
        QVERIFY(fx_.messages.shown.empty());
        QVERIFY(app_->MainWindow() != nullptr);
    }

    void damagedRecord_data()
    {
        QTest::addColumn<std::string>("record");
        QTest::addColumn<QString>("typed");
        QTest::newRow("not an envelope: too short") << std::string("abcde") << kRight;
        QTest::newRow("not an envelope: 17 bytes") << std::string(17, 'x') << kRight;
        std::string garbage;
        for (int i = 0; i < 32; ++i)
            garbage.push_back(static_cast<char>(i * 37 + 11));
        QTest::newRow("not sealed by this program") << garbage << kRight;
        QTest::newRow("verifier cut short") << Seal("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA") << kRight;
        QTest::newRow("verifier too long") << Seal("$argon2id$" + std::string(200, 'a')) << kRight;
        // In chaining, flipping bits of the first cipher block flips the same bits of the length field
        // (first bytes of the second block): 40 becomes 2. The envelope still unseals, to "pw", but
        // the size check reports it; a gate that went on would let "pw" in as an older record.
        std::string tampered = Seal("pw" + std::string(38, '#'));
        tampered[0] = static_cast<char>(tampered[0] ^ (40 ^ 2));
        QTest::newRow("length field tampered") << tampered << QStringLiteral("pw");
    }
    void damagedRecord()
    {
        QFETCH(std::string, record);
        QFETCH(QString, typed);
        QVERIFY(fx_.Store().Write(QStringLiteral("root"), record));
        Start();
        CHECKED(VerifyEnterMode());
        QVERIFY(fx_.messages.shown.empty());
        EnterPassword(typed);
        CHECKED(VerifyOneMessage(kDamaged, MessageIcon::Critical));
        CHECKED(VerifyStillAtGate());
        QCOMPARE(Text1()->text(), typed);
        QCOMPARE(fx_.RecordOnDisk(), record);
        QCOMPARE(fx_.Store().writes, 1); // the test's own
    }

    void tamperedLengthUnsealsWithAReport()
    {
        std::string tampered = Seal("pw" + std::string(38, '#'));
        tampered[0] = static_cast<char>(tampered[0] ^ (40 ^ 2));
        BlowFish cipher;
        int reports = 0;
        cipher.SetReporter([&reports](const std::string&) { ++reports; });
        QCOMPARE(cipher.DecryptString(tampered), std::string("pw"));
        QCOMPARE(reports, 1);
    }

    void unreadableRecord()
    {
        // A value that is not text cannot have come from this program.
        QFile file(fx_.SettingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray content("[system]\nroot=one, two\n");
        file.write(content);
        file.close();
        fx_.OpenStore();
        Start();
        CHECKED(VerifyOneMessage(kUnreadable, MessageIcon::Critical));
        CHECKED(VerifyEnterMode());
        fx_.messages.shown.clear();
        EnterPassword(kRight);
        CHECKED(VerifyOneMessage(kUnreadable, MessageIcon::Critical));
        CHECKED(VerifyStillAtGate());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        QCOMPARE(fx_.Store().writes, 0);
    }

    void recordUnreadableAtEnter()
    {
        Start();
        CHECKED(VerifyCreateMode());
        fx_.Store().FailNextRead();
        CreatePassword(kRight, kRight);
        CHECKED(VerifyOneMessage(kUnreadable, MessageIcon::Critical));
        CHECKED(VerifyStillAtGate());
        QCOMPARE(fx_.Store().writes, 0);
    }

    void olderRecordFormUpgraded_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("wrongFirst"); // tried before the right one, if not empty
        QTest::newRow("plain, wrong case first")
            << QStringLiteral("Old Secret") << QStringLiteral("old secret");
        QTest::newRow("Unicode") << QStringLiteral("ünï 密码") << QString();
        QTest::newRow("empty password") << QString() << QStringLiteral(" ");
    }
    void olderRecordFormUpgraded()
    {
        QFETCH(QString, secret);
        QFETCH(QString, wrongFirst);
        const std::string older = Seal(Utf8(secret));
        QVERIFY(fx_.Store().Write(QStringLiteral("root"), older));
        Start();
        CHECKED(VerifyEnterMode());
        if (!wrongFirst.isEmpty()) {
            EnterPassword(wrongFirst);
            CHECKED(VerifyOneMessage(kWrongPassword, MessageIcon::Critical));
            QCOMPARE(fx_.RecordOnDisk(), older);
            fx_.messages.shown.clear();
        }
        EnterPassword(secret);
        QVERIFY(fx_.messages.shown.empty());
        QVERIFY(app_->MainWindow() != nullptr);
        const std::string upgraded = Unseal(fx_.RecordOnDisk());
        QVERIFY(PasswordVerifier::IsVerifier(upgraded));
        QVERIFY(PasswordVerifier::Check(upgraded, Utf8(secret)) == PasswordVerifier::Outcome::Match);
    }

    void writeFailureKeepsTheGate()
    {
        Start();
        fx_.Store().FailNextWrite();
        CreatePassword(kRight, kRight);
        CHECKED(VerifyOneMessage(kNotSaved, MessageIcon::Critical));
        CHECKED(VerifyStillAtGate());
        QVERIFY(fx_.RecordOnDisk().empty());
        // A second try, with the store working again, goes through.
        fx_.messages.shown.clear();
        QTest::mouseClick(Command1(), Qt::LeftButton);
        QVERIFY(fx_.messages.shown.empty());
        QVERIFY(app_->MainWindow() != nullptr);
        QVERIFY(!fx_.RecordOnDisk().empty());
    }

    void closingTheGateEndsTheApplication()
    {
        Start();
        QTest::keyClick(Text1(), Qt::Key_Escape); // no Cancel on the gate
        CHECKED(VerifyStillAtGate());
        QVERIFY(Gate()->close());
        QCOMPARE(ended_->count(), 1);
        QVERIFY(app_->Gate() == nullptr);
        QVERIFY(fx_.RecordOnDisk().empty());
        QCOMPARE(fx_.Store().writes, 0);
    }

    void closingTheMainWindowEndsTheApplication()
    {
        CHECKED(PassGateWithRightPassword());
        QVERIFY(app_->MainWindow()->close());
        QCOMPARE(ended_->count(), 1);
        QVERIFY(app_->MainWindow() == nullptr);
        QVERIFY(app_->Gate() == nullptr);
        QCOMPARE(fx_.RecordOnDisk(), sealedRight_);
    }
};

QTEST_MAIN(PasswordGateTest)
#include "tst_password_gate.moc"
