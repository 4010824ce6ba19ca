// The registry store: bytes come back exactly, through a fresh store object, and every failure is
// reported.
#include <bolthold/platform/win32/RegistrySettingsStore.h>

#include "TestKey.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace bolthold::platform::win32 {
namespace {

using testing::TestKey;

// The value as the registry holds it: its type and bytes; REG_NONE when it is missing.
struct RawValue
{
    // REG_NONE with no bytes is what ReadRaw returns when the query fails, so a missing value
    // reads as REG_NONE.
    DWORD type = REG_NONE;
    std::string bytes;
};

RawValue ReadRaw(HKEY key, const wchar_t* name)
{
    RawValue raw;
    DWORD size = 0;
    // The first query passes no buffer and only learns the type and size.
    if (::RegQueryValueExW(key, name, nullptr, &raw.type, nullptr, &size) != ERROR_SUCCESS)
        return {};
    raw.bytes.assign(size, '\0');
    ::RegQueryValueExW(key, name, nullptr, &raw.type, reinterpret_cast<BYTE*>(raw.bytes.data()), &size);
    // The second query writes back the size it actually filled, and the string is trimmed to that.
    raw.bytes.resize(size);
    return raw;
}

// All 256 byte values, including zero and the high bytes, which text handling could alter.
std::string EveryByte()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

// A xorshift generator with a fixed seed, so every run produces the same bytes; each step keeps
// the low byte.
std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t state = 2463534242u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state & 0xFF);
    }
    return bytes;
}

struct RoundTrip
{
    const char* name;
    std::string value;
};

std::ostream& operator<<(std::ostream& out, const RoundTrip& c)
{
    return out << c.name;
}

class RoundTrips : public ::testing::TestWithParam<RoundTrip>
{
protected:
    // gtest builds a new fixture for every test, so each case gets its own TestKey.
    TestKey key;
};

TEST_P(RoundTrips, ComeBackExactlyThroughAFreshStoreAsBinaryValues)
{
    const std::string& value = GetParam().value;
    {
        RegistrySettingsStore writer(key.Handle(), L"settings\\system");
        ASSERT_TRUE(writer.Write("root", value));
    }
    const RegistrySettingsStore reader(key.Handle(), L"settings\\system");
    const std::optional<std::string> read = reader.Read("root");
    ASSERT_TRUE(read.has_value());
    // The size is checked on its own so that lost or added zero bytes show up clearly.
    EXPECT_EQ(read->size(), value.size());
    EXPECT_TRUE(*read == value);

    HKEY settings = nullptr;
    // The subkey is opened directly to see how the value is really stored.
    ASSERT_EQ(::RegOpenKeyExW(key.Handle(), L"settings\\system", 0, KEY_QUERY_VALUE, &settings),
              ERROR_SUCCESS);
    const RawValue raw = ReadRaw(settings, L"root");
    ::RegCloseKey(settings);
    // The value must be REG_BINARY holding exactly the bytes given, with no terminator added.
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_BINARY));
    EXPECT_TRUE(raw.bytes == value);
}

// Cases: every byte value, only zeros, a trailing zero, 64 KiB, UTF-8 text, and an empty value.
INSTANTIATE_TEST_SUITE_P(Registry, RoundTrips,
                         ::testing::Values(RoundTrip{"every_byte_0_to_255", EveryByte()},
                                           RoundTrip{"zero_bytes_only", std::string(3, '\0')},
                                           RoundTrip{"ends_in_zero", std::string("sealed\0", 7)},
                                           RoundTrip{"value_of_64_KiB", Pattern(std::size_t{64} * 1024)},
                                           RoundTrip{"utf8_text", "C:\\Users\\J\xC3\xB6rg\\Fotos"},
                                           RoundTrip{"empty", ""}),
                         testing::CaseName());

TEST(RegistryStore, KeepsTheKeysApartAndAShorterValueReplacesALongerOne)
{
    TestKey key;
    RegistrySettingsStore store(key.Handle(), L"s");
    // A 300-byte value written first, so the later 2-byte write shows that no tail of the longer
    // value is left behind.
    ASSERT_TRUE(store.Write("registry key", Pattern(300)));
    ASSERT_TRUE(store.Write("lock location", "place"));
    ASSERT_TRUE(store.Write("registry key", "ab"));
    const RegistrySettingsStore fresh(key.Handle(), L"s");
    EXPECT_EQ(fresh.Read("registry key"), std::optional<std::string>("ab"));
    EXPECT_EQ(fresh.Read("lock location"), std::optional<std::string>("place"));
}

TEST(RegistryStore, ReadsAMissingKeyOrValueAsEmptyAndAnEmptyValueAsEmptyButPresent)
{
    TestKey key;
    const RegistrySettingsStore noKey(key.Handle(), L"never\\written");
    // A missing key reads as an empty string that is present, not as nullopt.
    EXPECT_EQ(noKey.Read("root"), std::optional<std::string>(""));
    HKEY probe = nullptr;
    // Reading must leave even the first level of the path uncreated.
    EXPECT_EQ(::RegOpenKeyExW(key.Handle(), L"never", 0, KEY_READ, &probe), ERROR_FILE_NOT_FOUND)
        << "reading must not create the key";

    // An empty subkey path makes the store use the test key itself.
    RegistrySettingsStore store(key.Handle(), L"");
    EXPECT_EQ(store.Read("root"), std::optional<std::string>(""));
    EXPECT_EQ(ReadRaw(key.Handle(), L"root").type, static_cast<DWORD>(REG_NONE));

    // Writing an empty value creates a REG_BINARY value of zero bytes; through Read, it looks the
    // same as a missing value.
    ASSERT_TRUE(store.Write("root", ""));
    EXPECT_EQ(store.Read("root"), std::optional<std::string>(""));
    const RawValue empty = ReadRaw(key.Handle(), L"root");
    EXPECT_EQ(empty.type, static_cast<DWORD>(REG_BINARY));
    EXPECT_TRUE(empty.bytes.empty());
}

TEST(RegistryStore, RemoveTakesTheValueAwayAndAMissingOneIsNoFailure)
{
    TestKey key;
    RegistrySettingsStore store(key.Handle(), L"s");
    // Removing from a key that does not exist yet still reports success.
    EXPECT_TRUE(store.Remove("root")) << "no key yet";
    ASSERT_TRUE(store.Write("root", "sealed"));
    ASSERT_TRUE(store.Write("registry key", "kept"));
    EXPECT_TRUE(store.Remove("root"));
    // Removing a value that is already gone also reports success.
    EXPECT_TRUE(store.Remove("root")) << "already gone";
    const RegistrySettingsStore fresh(key.Handle(), L"s");
    EXPECT_EQ(fresh.Read("root"), std::optional<std::string>(""));
    // Removing one value leaves the others as they were.
    EXPECT_EQ(fresh.Read("registry key"), std::optional<std::string>("kept"));
    HKEY settings = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(key.Handle(), L"s", 0, KEY_QUERY_VALUE, &settings), ERROR_SUCCESS);
    // The value is really gone from the registry, not just emptied.
    EXPECT_EQ(ReadRaw(settings, L"root").type, static_cast<DWORD>(REG_NONE));
    ::RegCloseKey(settings);
}

// One row: a value of a type other than REG_BINARY, planted under the name the store reads.
struct ForeignValue
{
    const char* name;
    DWORD type;
    std::wstring data; // as the registry keeps strings: UTF-16, with its terminating null
};

std::ostream& operator<<(std::ostream& out, const ForeignValue& c)
{
    return out << c.name;
}

class ForeignValues : public ::testing::TestWithParam<ForeignValue>
{
};

// A value of another type is damaged, not the store unreadable: the folder lock offers to forget it.
TEST_P(ForeignValues, AreUnreadableForeignAndLeaveTheOtherValuesReadable)
{
    const ForeignValue& c = GetParam();
    TestKey key;
    RegistrySettingsStore store(key.Handle(), L"");
    ASSERT_TRUE(store.Write("lock location", "place"));
    // The size includes the terminating null; for the number case that is (1 + 1) × 2 = 4 bytes,
    // the size of a DWORD.
    ASSERT_EQ(::RegSetValueExW(key.Handle(), L"root", 0, c.type,
                               reinterpret_cast<const BYTE*>(c.data.c_str()),
                               static_cast<DWORD>((c.data.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    // A value of a foreign type reads as nullopt, unlike a missing value, which reads as "".
    EXPECT_EQ(store.Read("root"), std::nullopt);
    EXPECT_TRUE(store.IsForeign("root"));
    EXPECT_EQ(store.Read("lock location"), std::optional<std::string>("place"));
    EXPECT_FALSE(store.IsForeign("lock location"));
    // A missing value does not count as foreign.
    EXPECT_FALSE(store.IsForeign("missing"));

    // Written again by the store, it is its own.
    ASSERT_TRUE(store.Write("root", ""));
    // Writing through the store turns the value back into REG_BINARY, so it is no longer foreign.
    EXPECT_FALSE(store.IsForeign("root"));
    EXPECT_EQ(store.Read("root"), std::optional<std::string>(""));
}

TEST(RegistryStore, KeepsItsValuesInNoFileAndHasNoForeignValueWithoutItsKey)
{
    TestKey key;
    const RegistrySettingsStore store(key.Handle(), L"not yet made");
    // The store has no file location, so Location gives nullopt.
    EXPECT_EQ(store.Location(), std::nullopt);
    // When its key does not exist, the store has no foreign values.
    EXPECT_FALSE(store.IsForeign("root"));
}

INSTANTIATE_TEST_SUITE_P(
    Registry, ForeignValues,
    ::testing::Values(ForeignValue{"string", REG_SZ, L"sealed"}, ForeignValue{"empty_string", REG_SZ, L""},
                      ForeignValue{"expandable_string", REG_EXPAND_SZ, L"%TEMP%"},
                      ForeignValue{"string_list", REG_MULTI_SZ, std::wstring(L"a\0b\0", 4)},
                      ForeignValue{"number", REG_DWORD, L"\x0007"}),
    testing::CaseName());

TEST(RegistryStore, FailsToWriteOrRemoveThroughAKeyOpenedWithoutWriteAccess)
{
    TestKey key;
    // A temporary store with full access writes "old" first.
    ASSERT_TRUE(RegistrySettingsStore(key.Handle(), L"").Write("root", "old"));
    HKEY readOnly = nullptr;
    // The same key is reopened from HKEY_CURRENT_USER with read access only.
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, key.Path().c_str(), 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    RegistrySettingsStore store(readOnly, L"");
    // Writing fails both over an existing value and for a new name, and Remove fails too.
    EXPECT_FALSE(store.Write("root", "new"));
    EXPECT_FALSE(store.Write("registry key", "new"));
    EXPECT_FALSE(store.Remove("root"));
    // Nothing changed: "old" remains, and the never-written name still reads as "".
    EXPECT_EQ(store.Read("root"), std::optional<std::string>("old"));
    EXPECT_EQ(store.Read("registry key"), std::optional<std::string>(""));
    ::RegCloseKey(readOnly);
}

TEST(RegistryStore, FailsToWriteBelowAKeyThatCannotHoldALastingOne)
{
    TestKey key;
    // Only volatile keys may stand below a volatile key: the store's lasting key cannot be made.
    HKEY volatileKey = nullptr;
    // REG_OPTION_VOLATILE makes a key that is not kept when the registry unloads.
    ASSERT_EQ(::RegCreateKeyExW(key.Handle(), L"volatile", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, &volatileKey, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(volatileKey);
    RegistrySettingsStore store(key.Handle(), L"volatile\\system");
    EXPECT_FALSE(store.Write("root", "sealed"));
    // The failed write left nothing, so the value reads as missing.
    EXPECT_EQ(store.Read("root"), std::optional<std::string>(""));
}

TEST(RegistryStore, FailsEveryWayOnAKeyDeletedUnderIt)
{
    TestKey key;
    HKEY doomed = nullptr;
    ASSERT_EQ(
        ::RegCreateKeyExW(key.Handle(), L"doomed", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &doomed, nullptr),
        ERROR_SUCCESS);
    // The store is given the subkey's handle directly, with an empty path below it.
    RegistrySettingsStore store(doomed, L"");
    ASSERT_TRUE(store.Write("root", "sealed"));
    // The key is deleted while the store's handle to it is still open.
    ASSERT_EQ(::RegDeleteKeyW(key.Handle(), L"doomed"), ERROR_SUCCESS);
    // Reading through the deleted key gives nullopt, a failure rather than a missing value.
    EXPECT_EQ(store.Read("root"), std::nullopt);
    EXPECT_FALSE(store.Write("root", "again"));
    EXPECT_FALSE(store.Remove("root"));
    ::RegCloseKey(doomed);
}

} // namespace
} // namespace bolthold::platform::win32
