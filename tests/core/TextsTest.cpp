// The texts the user reads: the reset question states how the password is really kept, and the
// placeholders of every message are filled in order.
#include <bolthold/core/Texts.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace texts = bolthold::core::texts;

// The question has three parts, separated by blank lines written as "\r\n\r\n": the storage
// statement, a fixed warning, and the prompt.
TEST(ResetQuestion, SaysWhatIsStoredAndKeepsItsOtherParts)
{
    const std::string question = texts::ResetQuestion();
    const std::string breaks = "\r\n\r\n";
    const auto first = question.find(breaks);
    ASSERT_NE(first, std::string::npos);
    // This search starts after the first separator, so it finds the next one rather than the same
    // one again.
    const auto second = question.find(breaks, first + breaks.size());
    ASSERT_NE(second, std::string::npos);

    // The first part is checked only for words it must and must not contain, so its wording can
    // change freely.
    const std::string stored = question.substr(0, first);
    EXPECT_NE(stored.find("Argon2id"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("MD5"), std::string::npos) << "a broken digest named as the protection";
    EXPECT_EQ(stored.find("unbreakable"), std::string::npos) << "a promise no hash keeps";
    // The length strips the separator; for example, with first at 100 and second at 400, the text
    // runs from 104 for 296 characters.
    EXPECT_EQ(
        question.substr(first + breaks.size(), second - first - breaks.size()),
        "However, if you choose an easy to guess password, all security becomes irrelevant. Try and "
        "choose a password only you would guess and longer than eight characters, with a mix of numbers, "
        "upper & lower case and other characters. All characters are accepted.");
    EXPECT_EQ(question.substr(second + breaks.size()), "Continue ?");
}

TEST(Fill, ReplacesNumberedPlaceholdersAndLeavesTheRest)
{
    EXPECT_EQ(texts::Fill("%1 was moved to %2", {"/a", "/b"}), "/a was moved to /b");
    // Placeholders may appear in any order and may repeat.
    EXPECT_EQ(texts::Fill("%2 then %1, %1 again", {"x", "y"}), "y then x, x again");
    // A percent sign in a path is the user's, not a placeholder; nor is a number without an argument.
    EXPECT_EQ(texts::Fill("%1 and %3 at 100%", {"C:\\50%1"}), "C:\\50%1 and %3 at 100%");
}

TEST(MainCaption, NamesTheVersionAndTheProductPage)
{
    // The caption is compared exactly, including the run of spaces before "Product Page".
    EXPECT_EQ(texts::MainCaption("file:///usr/share/bolthold/instructions.html"),
              "Bolthold Version 5.0       Product Page: file:///usr/share/bolthold/instructions.html");
}

TEST(Mnemonics, MarkOneLetterOfTheTextShown)
{
    for (const auto& [marked, shown] : {std::pair{texts::FileMenuMnemonic, texts::FileMenu},
                                        std::pair{texts::ResetCommandMnemonic, texts::ResetCommand}}) {
        std::string plain(marked);
        // find returns the first marker; after it is erased, the text must equal the shown text,
        // and no second marker may remain.
        const auto at = plain.find(texts::MnemonicMarker);
        ASSERT_NE(at, std::string::npos) << marked;
        plain.erase(at, 1);
        EXPECT_EQ(plain, shown);
        EXPECT_EQ(plain.find(texts::MnemonicMarker), std::string::npos) << "one marked letter in " << marked;
    }
}
