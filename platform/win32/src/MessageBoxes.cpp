#include <bolthold/platform/win32/MessageBoxes.h>

#include <bolthold/core/Texts.h>
#include <bolthold/platform/win32/Text.h>

namespace bolthold::platform::win32 {

UINT MessageBoxFlags(core::Icon icon, core::Buttons buttons)
{
    UINT flags = buttons == core::Buttons::YesNo ? MB_YESNO : MB_OK;
    switch (icon) {
    case core::Icon::Information:
        flags |= MB_ICONINFORMATION;
        break;
    case core::Icon::Exclamation:
        flags |= MB_ICONEXCLAMATION;
        break;
    case core::Icon::Critical:
        flags |= MB_ICONERROR;
        break;
    case core::Icon::None:
        break;
    }
    return flags;
}

core::Answer MessageBoxes::Show(std::string_view text, core::Icon icon, core::Buttons buttons)
{
    const HWND owner = ::GetActiveWindow();
    UINT flags = MessageBoxFlags(icon, buttons);
    // Without an owner, the box still keeps the thread's other windows waiting.
    if (owner == nullptr)
        flags |= MB_TASKMODAL;
    const int pressed =
        ::MessageBoxW(owner, Wide(text).c_str(), Wide(core::texts::MessageTitle).c_str(), flags);
    switch (pressed) {
    case IDYES:
        return core::Answer::Yes;
    case IDNO:
        return core::Answer::No;
    default:
        // A box that could not be shown answers No to a question: nothing is done unasked.
        return buttons == core::Buttons::YesNo ? core::Answer::No : core::Answer::Ok;
    }
}

} // namespace bolthold::platform::win32
