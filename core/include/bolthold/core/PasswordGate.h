#pragma once

#include <optional>
#include <string_view>

#include <bolthold/core/Interfaces.h>

namespace bolthold::core {

// Why the gate is shown. After a reset it is in create mode although the old record is still
// there: the old record stays in force until the new password is written.
enum class GatePurpose { Start, Reset };

// Create: two boxes, a new password. Enter: one box, the password asked for.
enum class GateMode { Create, Enter };

// The password gate's rules. The record is an Argon2id verifier, sealed, under the password key.
class PasswordGate
{
public:
    struct Opening
    {
        GateMode mode = GateMode::Enter;
        std::optional<Notice> notice;
    };
    struct Outcome
    {
        bool passed = false;
        std::optional<Notice> notice;
    };

    PasswordGate(SettingsStore& settings, BusyIndicator& busy, GatePurpose purpose = GatePurpose::Start);

    // The mode the gate opens in, decided on the record as it is now. A record that cannot be read
    // opens in enter mode, so that nothing can be created over a record that may still exist.
    Opening Load() const;

    // The Enter button, with the text of the first box and of the second (unused in enter mode).
    // Decides on the record as it is now, not as it was at Load.
    Outcome Submit(std::string_view typed, std::string_view repeated);

    // A password is being hashed: the window must not close, nor start a second Submit.
    bool Busy() const { return busy_; }

private:
    Outcome Create(std::string_view typed, std::string_view repeated);
    Outcome Enter(std::string_view record, std::string_view typed);
    bool WriteRecord(std::string_view typed);

    SettingsStore& settings_;
    BusyIndicator& indicator_;
    GatePurpose purpose_;
    bool busy_ = false;
};

} // namespace bolthold::core
