// The password gate's rules: the mode it opens in, creating a password, entering it, resetting it,
// and every record it cannot use. Each test has its own in-memory settings store.
#include "CoreWorld.h"

#include <bolthold/cipher/BlowFish.h>
#include <bolthold/core/PasswordGate.h>
#include <bolthold/core/PasswordVerifier.h>
#include <bolthold/core/SettingsKeys.h>
#include <bolthold/core/Texts.h>

#include <gtest/gtest.h>

#include "NamedRows.h"

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bolthold::core {

// Lets gtest print a GateMode by name in failure messages; any value other than Create prints as
// "Enter".
void PrintTo(GateMode mode, std::ostream* out)
{
    *out << (mode == GateMode::Create ? "Create" : "Enter");
}

} // namespace bolthold::core

namespace {

namespace keys = bolthold::core::keys;
namespace texts = bolthold::core::texts;

using bolthold::core::GateMode;
using bolthold::core::GatePurpose;
using bolthold::core::Icon;
using bolthold::core::Notice;
using bolthold::core::PasswordGate;
using bolthold::core::PasswordVerifier;
using bolthold::core::testing::CountingBusy;
using bolthold::core::testing::Said;
using bolthold::core::testing::ScriptedStore;
using bolthold::core::testing::Sealed;
using bolthold::core::testing::SealedWithAnotherKey;
using bolthold::core::testing::Unsealed;
using Outcome = PasswordGate::Outcome;

// The one right password the tests build on; wrong and mismatching rows are made from it by
// changing case, a character or a space.
const std::string Right = "Correct Horse 9!";

// A record for Right, made once: each hash takes a noticeable moment.
const std::string& SealedRight()
{
    // A function-local static, built on first use and shared by every test, so each test that
    // stores it compares the record against the very same bytes.
    static const std::string record = Sealed(PasswordVerifier::Create(Right));
    return record;
}

std::optional<Notice> Critical(std::string_view text)
{
    // Unreadable, wrong and damaged records are all expected to raise notices with the Critical
    // icon; mismatching boxes use Exclamation instead.
    return Said(std::string(text), Icon::Critical);
}

class PasswordGateTest : public ::testing::Test
{
protected:
    // Each call makes a new gate over the same store and busy counter, so a second call stands for
    // a later start that finds what the first gate wrote.
    PasswordGate Gate(GatePurpose purpose = GatePurpose::Start) { return PasswordGate(store, busy, purpose); }

    void StoreRecord(const std::string& record)
    {
        // insert_or_assign replaces any record already there, as an earlier start would have left
        // it.
        store.values.insert_or_assign(std::string(keys::Password), record);
    }
    std::string Record() const { return store.Value(keys::Password); }
    // The verifier the record holds.
    std::string Verifier() const { return Unsealed(Record()).value_or("<not sealed with the empty key>"); }

    // The scripted store counts writes and can be told to fail reads or writes of a key, or to
    // fail entirely; busy counts how often the indicator was begun and ended.
    ScriptedStore store;
    CountingBusy busy;
};

// ---- The mode the gate opens in ----------------------------------------------------------------

struct OpeningCase
{
    const char* name;
    // Rows hold a function rather than a value, so SealedRight is computed only when the row runs;
    // std::nullopt leaves the key absent, while an empty string stores an empty record.
    std::optional<std::string> (*record)();
    GateMode mode;
};

class GateOpening : public PasswordGateTest, public ::testing::WithParamInterface<OpeningCase>
{
};

TEST_P(GateOpening, DependsOnTheRecordAlone)
{
    const OpeningCase& row = GetParam();
    if (const std::optional<std::string> record = row.record())
        StoreRecord(*record);
    const PasswordGate::Opening opening = Gate().Load();
    EXPECT_EQ(opening.mode, row.mode);
    // Load neither warns, writes nor hashes for any of these records; busy.begun staying 0 shows
    // no check ran, which is why the damaged record still opens in Enter mode.
    EXPECT_EQ(opening.notice, std::nullopt);
    EXPECT_EQ(store.writeCount, 0);
    EXPECT_EQ(busy.begun, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Records, GateOpening,
    ::testing::Values(OpeningCase{"FirstStart", []() -> std::optional<std::string> { return std::nullopt; },
                                  GateMode::Create},
                      OpeningCase{"EmptyRecord", []() -> std::optional<std::string> { return std::string(); },
                                  GateMode::Create},
                      OpeningCase{"RecordPresent",
                                  []() -> std::optional<std::string> { return SealedRight(); },
                                  GateMode::Enter},
                      // Damage shows when the password is checked; the gate still asks for it.
                      OpeningCase{"DamagedRecord",
                                  []() -> std::optional<std::string> { return std::string("abcde"); },
                                  GateMode::Enter}),
    RowName<OpeningCase>);

struct UnreadableAtLoadCase
{
    const char* name;
    bool withRecord;
    bool wholeStore; // else only the password key
};

class GateOpeningOnUnreadableSettings : public PasswordGateTest,
                                        public ::testing::WithParamInterface<UnreadableAtLoadCase>
{
};

// Nothing may be created over a record that may still exist.
TEST_P(GateOpeningOnUnreadableSettings, AsksForThePasswordAndSaysWhy)
{
    const UnreadableAtLoadCase& row = GetParam();
    if (row.withRecord)
        StoreRecord(SealedRight());
    // store.unreadable makes every read fail; reads = 1 fails only the next read of the password
    // key, so the failure falls on Load's read.
    if (row.wholeStore)
        store.unreadable = true;
    else
        store.fail[std::string(keys::Password)].reads = 1;

    const PasswordGate::Opening opening = Gate().Load();
    // Even the row without a record opens in Enter mode, and the notice says the password could
    // not be read.
    EXPECT_EQ(opening.mode, GateMode::Enter);
    EXPECT_EQ(opening.notice, Critical(texts::PasswordUnreadable));
    EXPECT_EQ(store.writeCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, GateOpeningOnUnreadableSettings,
                         ::testing::Values(UnreadableAtLoadCase{"WholeStoreWithARecord", true, true},
                                           UnreadableAtLoadCase{"WholeStoreWithoutARecord", false, true},
                                           UnreadableAtLoadCase{"PasswordKeyWithARecord", true, false}),
                         RowName<UnreadableAtLoadCase>);

TEST_F(PasswordGateTest, ResetOpensInCreateModeEvenWithARecord)
{
    StoreRecord(SealedRight());
    const PasswordGate::Opening opening = Gate(GatePurpose::Reset).Load();
    EXPECT_EQ(opening.mode, GateMode::Create);
    EXPECT_EQ(opening.notice, std::nullopt);
    // Loading in Reset mode leaves the existing record in place; only a successful Submit replaces
    // it.
    EXPECT_EQ(Record(), SealedRight());
}

// ---- Creating a password -----------------------------------------------------------------------

struct BoxesCase
{
    const char* name;
    std::string typed;
    std::string repeated;
};

class MismatchingBoxes : public PasswordGateTest, public ::testing::WithParamInterface<BoxesCase>
{
};

TEST_P(MismatchingBoxes, AreRefusedAndNothingIsWritten)
{
    const BoxesCase& row = GetParam();
    PasswordGate gate = Gate();
    const Outcome outcome = gate.Submit(row.typed, row.repeated);
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.notice, Said(std::string(texts::BoxesDiffer), Icon::Exclamation));
    EXPECT_EQ(store.writeCount, 0);
    EXPECT_FALSE(store.Has(keys::Password));
    EXPECT_EQ(busy.begun, 0); // nothing was hashed
    // Load afterwards still reports Create, since the refusal left the store without a record.
    EXPECT_EQ(gate.Load().mode, GateMode::Create);
}

// Boxes are compared byte for byte before anything is hashed: a change of case, a trailing space
// or one empty box each counts as different.
INSTANTIATE_TEST_SUITE_P(Boxes, MismatchingBoxes,
                         ::testing::Values(BoxesCase{"DifferentText", Right, "Correct Horse 8!"},
                                           BoxesCase{"DifferentCase", Right, "correct horse 9!"},
                                           BoxesCase{"SecondEmpty", Right, ""},
                                           BoxesCase{"FirstEmpty", "", Right},
                                           BoxesCase{"TrailingSpace", Right, Right + " "}),
                         RowName<BoxesCase>);

struct PasswordCase
{
    const char* name;
    std::string password;
};

class CreateThenEnterLater : public PasswordGateTest, public ::testing::WithParamInterface<PasswordCase>
{
};

TEST_P(CreateThenEnterLater, StoresOnlyAVerifierAndLetsTheSamePasswordIn)
{
    const std::string& password = GetParam().password;
    PasswordGate creating = Gate();
    ASSERT_EQ(creating.Load().mode, GateMode::Create);
    // In Create mode both boxes must match; the written record is checked below through Unsealed
    // and the verifier's own Check.
    const Outcome created = creating.Submit(password, password);
    EXPECT_TRUE(created.passed);
    EXPECT_EQ(created.notice, std::nullopt);

    // The record holds a sealed verifier, never the password.
    const std::string record = Record();
    const std::string verifier = Verifier();
    EXPECT_TRUE(PasswordVerifier::IsVerifier(verifier));
    EXPECT_EQ(PasswordVerifier::Check(verifier, password), PasswordVerifier::Outcome::Match);
    // An empty password is skipped because finding an empty string always succeeds, at position 0.
    if (!password.empty()) {
        EXPECT_EQ(verifier.find(password), std::string::npos);
    }

    // A later start asks for it, and entering it rewrites nothing.
    PasswordGate later = Gate();
    EXPECT_EQ(later.Load().mode, GateMode::Enter);
    // In Enter mode the second box is ignored, so any text there must not affect the result.
    const Outcome entered = later.Submit(password, "the second box is not looked at");
    EXPECT_TRUE(entered.passed);
    EXPECT_EQ(entered.notice, std::nullopt);
    EXPECT_EQ(Record(), record);
    // The single write is the creation; entering the right password against a verifier record
    // writes nothing.
    EXPECT_EQ(store.writeCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Passwords, CreateThenEnterLater,
                         ::testing::Values(PasswordCase{"Plain", Right}, PasswordCase{"Empty", ""},
                                           PasswordCase{"AnyUnicode", "pässwörd ключ 密码 🙂"},
                                           PasswordCase{"EmbeddedNul", std::string("a\0b", 3)}),
                         RowName<PasswordCase>);

TEST_F(PasswordGateTest, WriteFailureWhenCreatingKeepsTheGateClosed)
{
    // writes = 1 fails only the first write of the password key, so the retry below on the same
    // gate meets a working store.
    store.fail[std::string(keys::Password)].writes = 1;
    PasswordGate gate = Gate();
    const Outcome failed = gate.Submit(Right, Right);
    EXPECT_FALSE(failed.passed);
    EXPECT_EQ(failed.notice, Critical(texts::PasswordNotSaved));
    EXPECT_FALSE(store.Has(keys::Password));
    // The hash was made and the indicator closed again, even though the write then failed.
    EXPECT_EQ(busy.begun, 1);
    EXPECT_EQ(busy.ended, 1);

    // A second try, with the store working again, goes through.
    const Outcome retried = gate.Submit(Right, Right);
    EXPECT_TRUE(retried.passed);
    EXPECT_EQ(retried.notice, std::nullopt);
    EXPECT_EQ(PasswordVerifier::Check(Verifier(), Right), PasswordVerifier::Outcome::Match);
}

// ---- Entering it -------------------------------------------------------------------------------

class WrongPassword : public PasswordGateTest, public ::testing::WithParamInterface<PasswordCase>
{
};

TEST_P(WrongPassword, IsRefusedAndTheRecordStays)
{
    StoreRecord(SealedRight());
    PasswordGate gate = Gate();
    ASSERT_EQ(gate.Load().mode, GateMode::Enter);
    const Outcome outcome = gate.Submit(GetParam().password, "");
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.notice, Critical(texts::WrongPassword));
    EXPECT_EQ(Record(), SealedRight());
    EXPECT_EQ(store.writeCount, 0);
    EXPECT_EQ(busy.begun, 1); // it was checked
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, WrongPassword,
    ::testing::Values(PasswordCase{"OtherText", "letmein"}, PasswordCase{"WrongCase", "CORRECT HORSE 9!"},
                      PasswordCase{"OneLettersCase", "correct Horse 9!"}, PasswordCase{"Empty", ""},
                      PasswordCase{"Prefix", "Correct Horse 9"}, PasswordCase{"TrailingSpace", Right + " "},
                      PasswordCase{"LeadingSpace", " " + Right}),
    RowName<PasswordCase>);

TEST_F(PasswordGateTest, RightPasswordAfterAWrongOnePasses)
{
    StoreRecord(SealedRight());
    PasswordGate gate = Gate();
    EXPECT_EQ(gate.Submit("guess", "").notice, Critical(texts::WrongPassword));
    // A refusal leaves the gate usable: the same gate accepts the right password next, and the
    // record is not rewritten.
    const Outcome outcome = gate.Submit(Right, "");
    EXPECT_TRUE(outcome.passed);
    EXPECT_EQ(outcome.notice, std::nullopt);
    EXPECT_EQ(Record(), SealedRight());
}

// The record as it is at Submit counts, not as it was at Load: another process may have written it.
TEST_F(PasswordGateTest, SubmitDecidesOnTheRecordAsItIsNow)
{
    PasswordGate gate = Gate();
    ASSERT_EQ(gate.Load().mode, GateMode::Create);
    // The record appears after Load reported Create; Submit reads it again, so matching boxes of
    // "guess" are checked as an entry and refused instead of creating a password.
    StoreRecord(SealedRight());
    EXPECT_EQ(gate.Submit("guess", "guess").notice, Critical(texts::WrongPassword));
    EXPECT_EQ(Record(), SealedRight());
    EXPECT_TRUE(gate.Submit(Right, Right).passed);
}

// ---- The busy indicator ------------------------------------------------------------------------

struct BusyCase
{
    const char* name;
    bool withRecord; // enter mode, else create mode
};

class BusyWhileHashing : public PasswordGateTest, public ::testing::WithParamInterface<BusyCase>
{
};

TEST_P(BusyWhileHashing, ShowsOnceAndRefusesASecondSubmit)
{
    const BusyCase& row = GetParam();
    if (row.withRecord)
        StoreRecord(SealedRight());
    PasswordGate gate = Gate();
    bool gateBusyMeanwhile = false;
    std::optional<Outcome> second;
    // onBegin runs when hashing starts, still inside the first Submit, so this is a second Submit
    // made while the gate is busy.
    busy.onBegin = [&] {
        gateBusyMeanwhile = gate.Busy();
        second = gate.Submit(Right, Right); // the user presses Enter again
    };
    int writesWhileBusy = 0;
    // Counts writes made while the indicator is up; comparing this with writeCount below shows
    // that every write happened before the indicator closed.
    store.beforeWrite = [&](std::string_view) { writesWhileBusy += busy.busy ? 1 : 0; };

    const Outcome first = gate.Submit(Right, Right);
    EXPECT_TRUE(first.passed);
    EXPECT_EQ(first.notice, std::nullopt);
    EXPECT_EQ(busy.begun, 1); // one hash: the second Submit started none
    EXPECT_EQ(busy.ended, 1);
    EXPECT_FALSE(busy.busy);
    EXPECT_TRUE(gateBusyMeanwhile);
    EXPECT_FALSE(gate.Busy());
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->passed);
    // The second Submit is turned away silently: it does not pass and raises no notice.
    EXPECT_EQ(second->notice, std::nullopt);
    // A new record is written while the indicator is still up.
    EXPECT_EQ(store.writeCount, row.withRecord ? 0 : 1);
    EXPECT_EQ(writesWhileBusy, store.writeCount);
}

INSTANTIATE_TEST_SUITE_P(Modes, BusyWhileHashing,
                         ::testing::Values(BusyCase{"Creating", false}, BusyCase{"Entering", true}),
                         RowName<BusyCase>);

TEST_F(PasswordGateTest, FailureWhileHashingIsReportedAndTheGateIsNotLeftBusy)
{
    // The throw leaves the store during the write, after hashing began; its message becomes the
    // text filled into PasswordCheckFailed.
    store.beforeWrite = [](std::string_view) { throw std::runtime_error("the store broke down"); };
    PasswordGate gate = Gate();
    const Outcome failed = gate.Submit(Right, Right);
    EXPECT_FALSE(failed.passed);
    EXPECT_EQ(failed.notice, Critical(texts::Fill(texts::PasswordCheckFailed, {"the store broke down"})));
    EXPECT_EQ(busy.begun, 1);
    // begun and ended both being 1 shows the indicator is closed even when the work throws.
    EXPECT_EQ(busy.ended, 1);
    EXPECT_FALSE(gate.Busy());
    EXPECT_FALSE(store.Has(keys::Password));

    // Clearing the hook lets the next Submit on the same gate succeed, so the failure left no
    // lasting state.
    store.beforeWrite = nullptr;
    EXPECT_TRUE(gate.Submit(Right, Right).passed);
}

// ---- Resetting it ------------------------------------------------------------------------------

TEST_F(PasswordGateTest, ResetAbandonedKeepsTheOldPassword)
{
    StoreRecord(SealedRight());
    {
        // In Reset mode the gate opens in Create even though a record exists; the end of this
        // block destroys the gate without a successful Submit.
        PasswordGate reset = Gate(GatePurpose::Reset);
        ASSERT_EQ(reset.Load().mode, GateMode::Create);
        const Outcome differ = reset.Submit("New One 2", "New One 3");
        EXPECT_FALSE(differ.passed);
        EXPECT_EQ(differ.notice, Said(std::string(texts::BoxesDiffer), Icon::Exclamation));
        EXPECT_EQ(Record(), SealedRight());
    } // closed without a new password

    PasswordGate next = Gate();
    EXPECT_EQ(next.Load().mode, GateMode::Enter);
    EXPECT_TRUE(next.Submit(Right, "").passed);
    // Nothing was written at any point: neither the refused reset nor the later entry touched the
    // record.
    EXPECT_EQ(store.writeCount, 0);
}

TEST_F(PasswordGateTest, ResetWithMatchingBoxesReplacesThePassword)
{
    StoreRecord(SealedRight());
    PasswordGate reset = Gate(GatePurpose::Reset);
    // No Load is needed first; matching boxes in Reset mode overwrite the existing record.
    const Outcome replaced = reset.Submit("New One 2", "New One 2");
    EXPECT_TRUE(replaced.passed);
    EXPECT_EQ(replaced.notice, std::nullopt);
    EXPECT_NE(Record(), SealedRight());

    PasswordGate next = Gate();
    // The next start refuses the old password and accepts only the new one.
    EXPECT_EQ(next.Submit(Right, "").notice, Critical(texts::WrongPassword));
    EXPECT_TRUE(next.Submit("New One 2", "").passed);
}

TEST_F(PasswordGateTest, ResetWhoseWriteFailsKeepsTheOldPassword)
{
    StoreRecord(SealedRight());
    // The reset's write is the only one, and it fails; the old record survives, and a fresh gate
    // still lets the old password in.
    store.fail[std::string(keys::Password)].writes = 1;
    PasswordGate reset = Gate(GatePurpose::Reset);
    const Outcome failed = reset.Submit("New One 2", "New One 2");
    EXPECT_FALSE(failed.passed);
    EXPECT_EQ(failed.notice, Critical(texts::PasswordNotSaved));
    EXPECT_EQ(Record(), SealedRight());
    EXPECT_TRUE(Gate().Submit(Right, "").passed);
}

// ---- Records the gate cannot use ---------------------------------------------------------------

// In chaining, flipping bits of the first cipher block flips the same bits of the second plain
// block, whose first bytes are the length field: 40 becomes 2. The envelope still unseals, to "pw",
// but the size check reports it; a gate that went on would let "pw" in as an older record.
std::string TamperedLength()
{
    // The payload is "pw" plus 38 filler bytes, 40 in all, which is the length value the comment
    // above refers to.
    std::string tampered = Sealed("pw" + std::string(38, '#'));
    // XOR with 40 ^ 2, which is 42, turns the value 40 into 2 in the matching plain byte, since 40
    // ^ 42 = 2.
    tampered[0] = static_cast<char>(tampered[0] ^ (40 ^ 2));
    return tampered;
}

TEST(SealedPasswordRecord, TamperedLengthFieldStillUnsealsWithASizeCheckReport)
{
    bolthold::BlowFish cipher;
    int reports = 0;
    // The reporter counts size-check reports; exactly one is expected for the tampered record.
    cipher.SetReporter([&reports](const std::string&) { ++reports; });
    // Decryption still succeeds and yields "pw", the short text the gate must not accept.
    EXPECT_EQ(cipher.DecryptString(TamperedLength()), "pw");
    EXPECT_EQ(reports, 1);
}

struct DamagedCase
{
    const char* name;
    std::string (*record)();
    // The password typed for the row; for the tampered record it is "pw", the text that record
    // unseals to, so accepting it would show.
    std::string typed;
};

class DamagedPasswordRecord : public PasswordGateTest, public ::testing::WithParamInterface<DamagedCase>
{
};

TEST_P(DamagedPasswordRecord, OpensNothingAndChangesNothing)
{
    const DamagedCase& row = GetParam();
    const std::string record = row.record();
    StoreRecord(record);
    PasswordGate gate = Gate();
    const PasswordGate::Opening opening = gate.Load();
    EXPECT_EQ(opening.mode, GateMode::Enter);
    // Damage is not seen at Load: the gate opens in Enter mode with no notice, and only Submit
    // reports it.
    EXPECT_EQ(opening.notice, std::nullopt);

    const Outcome outcome = gate.Submit(row.typed, "");
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.notice, Critical(texts::PasswordDamaged));
    // The damaged record is left exactly as found and nothing is written, so the gate neither
    // repairs nor replaces it.
    EXPECT_EQ(Record(), record);
    EXPECT_EQ(store.writeCount, 0);
}

// Takes the sealed record by value and drops its last 8 bytes; the record must be at least that
// long.
std::string CutShort(std::string sealed)
{
    sealed.resize(sealed.size() - 8); // whole blocks, but fewer than the length field says
    return sealed;
}

// Rows cover text that is no sealed envelope at all, an envelope that will not unseal or is cut
// short, envelopes holding malformed verifier text, and the tampered length field; each must end
// in PasswordDamaged.
INSTANTIATE_TEST_SUITE_P(
    Records, DamagedPasswordRecord,
    ::testing::Values(
        DamagedCase{"NotAnEnvelopeTooShort", [] { return std::string("abcde"); }, Right},
        DamagedCase{"NotAnEnvelope17Bytes", [] { return std::string(17, 'x'); }, Right},
        DamagedCase{"NotSealedByThisProgram",
                    [] {
                        // A fixed pattern of 32 bytes from i * 37 + 11, cast to char so values
                        // above 127 wrap, and the same in every run.
                        std::string garbage;
                        for (int i = 0; i < 32; ++i)
                            garbage.push_back(static_cast<char>(i * 37 + 11));
                        return garbage;
                    },
                    Right},
        DamagedCase{"CutShort", [] { return CutShort(SealedRight()); }, Right},
        DamagedCase{"SealedWithAnotherKey",
                    [] { return SealedWithAnotherKey(PasswordVerifier::Create(Right)); }, Right},
        DamagedCase{"MalformedVerifier", [] { return Sealed("$argon2id$garbage"); }, Right},
        DamagedCase{"VerifierCutShort", [] { return Sealed("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA"); },
                    Right},
        DamagedCase{"VerifierTooLong", [] { return Sealed("$argon2id$" + std::string(200, 'a')); }, Right},
        DamagedCase{"TamperedLengthField", TamperedLength, "pw"}),
    RowName<DamagedCase>);

struct UnreadableAtSubmitCase
{
    const char* name;
    bool withRecord; // enter mode, else create mode
};

class RecordUnreadableAtSubmit : public PasswordGateTest,
                                 public ::testing::WithParamInterface<UnreadableAtSubmitCase>
{
};

TEST_P(RecordUnreadableAtSubmit, IsReportedAndNothingIsWritten)
{
    const UnreadableAtSubmitCase& row = GetParam();
    if (row.withRecord)
        StoreRecord(SealedRight());
    PasswordGate gate = Gate();
    ASSERT_EQ(gate.Load().mode, row.withRecord ? GateMode::Enter : GateMode::Create);
    // Set after Load, so Load's read succeeds and the failure falls on the read Submit makes.
    store.fail[std::string(keys::Password)].reads = 1;

    const Outcome outcome = gate.Submit(Right, Right);
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.notice, Critical(texts::PasswordUnreadable));
    EXPECT_EQ(store.writeCount, 0);
    // No hash is started when the record cannot be read, in either mode.
    EXPECT_EQ(busy.begun, 0);
    // In create mode nothing is created over the unreadable key; in enter mode the stored record
    // is still there.
    EXPECT_EQ(store.Has(keys::Password), row.withRecord);

    // Once the store answers again, so does the gate.
    EXPECT_TRUE(gate.Submit(Right, Right).passed);
}

INSTANTIATE_TEST_SUITE_P(Modes, RecordUnreadableAtSubmit,
                         ::testing::Values(UnreadableAtSubmitCase{"CreateMode", false},
                                           UnreadableAtSubmitCase{"EnterMode", true}),
                         RowName<UnreadableAtSubmitCase>);

// ---- The older record form ---------------------------------------------------------------------

struct OlderFormCase
{
    const char* name;
    std::string secret;
    std::optional<std::string> wrongFirst; // tried before the right one
};

class OlderRecordForm : public PasswordGateTest, public ::testing::WithParamInterface<OlderFormCase>
{
};

// The older record held the sealed password itself: the right password replaces it by a verifier;
// a wrong one changes nothing.
TEST_P(OlderRecordForm, IsUpgradedOnTheRightPasswordOnly)
{
    const OlderFormCase& row = GetParam();
    // The older form is the sealed password text itself, with no verifier inside.
    const std::string older = Sealed(row.secret);
    StoreRecord(older);
    PasswordGate gate = Gate();
    ASSERT_EQ(gate.Load().mode, GateMode::Enter);
    // A wrong guess first must leave the older record and the write count untouched; the row with
    // no guess skips this.
    if (row.wrongFirst) {
        EXPECT_EQ(gate.Submit(*row.wrongFirst, "").notice, Critical(texts::WrongPassword));
        EXPECT_EQ(Record(), older);
        EXPECT_EQ(store.writeCount, 0);
    }

    const Outcome outcome = gate.Submit(row.secret, "");
    EXPECT_TRUE(outcome.passed);
    EXPECT_EQ(outcome.notice, std::nullopt);
    const std::string upgraded = Verifier();
    EXPECT_TRUE(PasswordVerifier::IsVerifier(upgraded));
    EXPECT_EQ(PasswordVerifier::Check(upgraded, row.secret), PasswordVerifier::Outcome::Match);
    // One write: the upgrade to a verifier.
    EXPECT_EQ(store.writeCount, 1);

    // A later start accepts the same password against the new verifier without writing again.
    EXPECT_TRUE(Gate().Submit(row.secret, "").passed);
    EXPECT_EQ(store.writeCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Records, OlderRecordForm,
                         ::testing::Values(OlderFormCase{"PlainWrongCaseFirst", "Old Secret", "old secret"},
                                           OlderFormCase{"Unicode", "ünï 密码", std::nullopt},
                                           OlderFormCase{"EmptyPasswordSpaceFirst", "", " "}),
                         RowName<OlderFormCase>);

TEST_F(PasswordGateTest, OlderRecordWhoseUpgradeCannotBeWrittenStillLetsTheRightPasswordIn)
{
    const std::string older = Sealed("Old Secret");
    StoreRecord(older);
    // The upgrade write fails once; the right password still passes, and the older record stays as
    // it was.
    store.fail[std::string(keys::Password)].writes = 1;

    const Outcome outcome = Gate().Submit("Old Secret", "");
    EXPECT_TRUE(outcome.passed);
    EXPECT_EQ(outcome.notice, std::nullopt);
    EXPECT_EQ(Record(), older);

    // The upgrade is tried again at the next start.
    EXPECT_TRUE(Gate().Submit("Old Secret", "").passed);
    // This time the write succeeds, and the record now holds a verifier.
    EXPECT_TRUE(PasswordVerifier::IsVerifier(Verifier()));
}

} // namespace
