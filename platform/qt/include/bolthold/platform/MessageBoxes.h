/*
 * Declares a modal message box interface: text, an icon and a button set go in, and the chosen
 * answer comes back. QtMessageBoxes is its Qt implementation, and kMessageTitle holds the title
 * text.
 */
#pragma once

#include <QString>

class QWidget;

namespace bolthold::platform {

enum class MessageIcon { None, Information, Exclamation, Critical };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// Every box is modal and titled "Bolthold".
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // Without a buttons argument the box offers a single Ok button.
    virtual MessageAnswer Show(const QString& text, MessageIcon icon,
                               MessageButtons buttons = MessageButtons::Ok) = 0;
};

class QtMessageBoxes final : public MessageBoxes
{
public:
    MessageAnswer Show(const QString& text, MessageIcon icon,
                       MessageButtons buttons = MessageButtons::Ok) override;
};

// The title every box bears.
inline constexpr const char* kMessageTitle = "Bolthold";

} // namespace bolthold::platform
