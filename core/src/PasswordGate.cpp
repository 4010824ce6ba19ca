/*
 * Decides what the password gate does with the stored record. `Load` picks the mode: a reset
 * always creates; an unreadable record enters with a critical notice; an empty record creates.
 * `Submit` reads the record again on each press and routes to `Create` or `Enter`. Any
 * `std::exception` is turned into a critical notice. Records are kept sealed: `WriteRecord` seals
 * a fresh verifier, and `Enter` unseals before checking. `BusyScope` and the shared `busy_` flag
 * make `Submit` do nothing while a hash is being computed.
 */
#include <bolthold/core/PasswordGate.h>

#include <bolthold/core/PasswordVerifier.h>
#include <bolthold/core/SettingsKeys.h>
#include <bolthold/core/Texts.h>

#include "Sealing.h"

#include <exception>
#include <string>

namespace bolthold::core {
namespace {

Notice Critical(std::string_view text)
{
    return {std::string(text), Icon::Critical};
}

// Hashing takes a noticeable moment: the indicator shows it, and the gate refuses a second Enter
// and a close until it is over.
class BusyScope
{
public:
    // The destructor ends the indicator and clears the flag even when hashing throws. `busy_` is
    // therefore false again by the time `Submit`'s catch runs.
    BusyScope(BusyIndicator& indicator, bool& busy) : indicator_(indicator), busy_(busy)
    {
        busy_ = true;
        indicator_.Begin();
    }
    ~BusyScope()
    {
        indicator_.End();
        busy_ = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    BusyIndicator& indicator_;
    bool& busy_;
};

} // namespace

PasswordGate::PasswordGate(SettingsStore& settings, BusyIndicator& busy, GatePurpose purpose)
    : settings_(settings), indicator_(busy), purpose_(purpose)
{
}

PasswordGate::Opening PasswordGate::Load() const
{
    if (purpose_ == GatePurpose::Reset)
        return {GateMode::Create, std::nullopt};
    const std::optional<std::string> record = settings_.Read(keys::Password);
    if (!record)
        return {GateMode::Enter, Critical(texts::PasswordUnreadable)};
    return {record->empty() ? GateMode::Create : GateMode::Enter, std::nullopt};
}

PasswordGate::Outcome PasswordGate::Submit(std::string_view typed, std::string_view repeated)
{
    // A call made while hashing, for example from the indicator's `Begin`, gets a default
    // `Outcome` and changes nothing.
    if (busy_)
        return {};
    try {
        // The record is read anew rather than taken from `Load`, so the choice follows the store
        // as it is now.
        const std::optional<std::string> record = settings_.Read(keys::Password);
        if (!record)
            return {false, Critical(texts::PasswordUnreadable)};
        if (purpose_ == GatePurpose::Reset || record->empty())
            return Create(typed, repeated);
        return Enter(*record, typed);
    } catch (const std::exception& error) {
        return {false, Critical(texts::Fill(texts::PasswordCheckFailed, {error.what()}))};
    }
}

PasswordGate::Outcome PasswordGate::Create(std::string_view typed, std::string_view repeated)
{
    // The two boxes are compared before any hashing, so a mismatch never starts the busy
    // indicator.
    if (typed != repeated)
        return {false, Notice{std::string(texts::BoxesDiffer), Icon::Exclamation}};
    bool written = false;
    {
        const BusyScope busy(indicator_, busy_);
        written = WriteRecord(typed);
    }
    if (!written)
        return {false, Critical(texts::PasswordNotSaved)};
    return {true, std::nullopt};
}

PasswordGate::Outcome PasswordGate::Enter(std::string_view record, std::string_view typed)
{
    std::optional<std::string> unsealed = Unseal(record);
    if (!unsealed)
        return {false, Critical(texts::PasswordDamaged)};
    // Every return below zeroes the unsealed verifier or old-form password.
    const Wiped wipe(*unsealed);

    PasswordVerifier::Outcome outcome = PasswordVerifier::Outcome::Mismatch;
    {
        const BusyScope busy(indicator_, busy_);
        outcome = PasswordVerifier::Check(*unsealed, typed);
        // The older form (or outdated limits) is replaced now that the password is known. Should the
        // write fail, the old record still holds and the upgrade is tried again next time.
        if (outcome == PasswordVerifier::Outcome::MatchNeedsUpgrade)
            WriteRecord(typed);
    }
    switch (outcome) {
    case PasswordVerifier::Outcome::Match:
    case PasswordVerifier::Outcome::MatchNeedsUpgrade:
        return {true, std::nullopt};
    case PasswordVerifier::Outcome::Mismatch:
        return {false, Critical(texts::WrongPassword)};
    case PasswordVerifier::Outcome::Malformed:
        // A malformed verifier falls through to the same "damaged" notice as a record that cannot
        // be unsealed.
        break;
    }
    return {false, Critical(texts::PasswordDamaged)};
}

bool PasswordGate::WriteRecord(std::string_view typed)
{
    // `PasswordVerifier::Create` may throw; `Submit` catches it. A false result from the store
    // means nothing was written.
    return settings_.Write(keys::Password, Seal(PasswordVerifier::Create(typed)));
}

} // namespace bolthold::core
