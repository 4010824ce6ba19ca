// A typed password: the bytes as typed, one copy only, and the wiping every copy goes through.
#include <bolthold/core/Secret.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace {

using bolthold::core::TypedPassword;
using bolthold::core::Wipe;

TEST(Wipe, ZeroesExactlyTheBytesGiven)
{
    std::string buffer = "abcdefgh";
    Wipe(buffer.data() + 2, 3);
    EXPECT_EQ(buffer, std::string("ab\0\0\0fgh", 8));
    std::string text = "secret";
    Wipe(text);
    EXPECT_EQ(text, std::string(6, '\0'));
    // Nothing to wipe is no fault.
    std::string empty;
    Wipe(empty);
    Wipe(nullptr, 0);
    EXPECT_TRUE(empty.empty());
}

TEST(TypedPassword, HoldsTheBytesAsTypedAndMovesWithoutACopy)
{
    // UTF-8 beyond ASCII and a NUL byte come back unchanged: the verifier is made of these bytes.
    const std::string typed("p\xC3\xA4ss\0w\xF0\x9F\x99\x82", 11);
    TypedPassword first(typed);
    EXPECT_EQ(first.View(), typed);
    const char* bytes = first.View().data();

    TypedPassword second(std::move(first));
    EXPECT_EQ(second.View(), typed);
    EXPECT_EQ(second.View().data(), bytes) << "the same bytes, not a copy left behind";
    EXPECT_TRUE(first.View().empty()); // NOLINT(bugprone-use-after-move): what the move leaves
    EXPECT_TRUE(TypedPassword().View().empty());
    EXPECT_TRUE(TypedPassword(std::string_view()).View().empty());
}

} // namespace
