/*
 * Builds the program's message texts. `Fill` replaces %1 to %9 with its arguments, and the other
 * two functions compose fixed strings.
 */
#include <bolthold/core/Texts.h>

namespace bolthold::core::texts {

std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> arguments)
{
    std::string out;
    out.reserve(pattern.size() + 64);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // "%1" picks argument 0. A placeholder with no argument stays as written: `Fill("%1 of
        // %3", {"a"})` gives "a of %3", and "%0" is never replaced.
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < arguments.size()) {
                out += *(arguments.begin() + n);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string MainCaption(std::string_view productPage)
{
    std::string caption = "Bolthold Version ";
    caption += Version;
    caption += "       Product Page: ";
    caption += productPage;
    return caption;
}

std::string ResetQuestion()
{
    // The first part says what Bolthold really stores: a one-way hash, never the password.
    return "We store your password only as an Argon2id hash, which cannot be turned back into the password."
           "\r\n\r\n"
           "However, if you choose an easy to guess password, all security becomes irrelevant. Try and "
           "choose "
           "a password only you would guess and longer than eight characters, with a mix of numbers, upper & "
           "lower case and other characters. All characters are accepted."
           "\r\n\r\n"
           "Continue ?";
}

} // namespace bolthold::core::texts
