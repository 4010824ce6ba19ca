// The instructions page's address, and the shell's refusal of a page that is not there.
#include <bolthold/platform/win32/ProductPage.h>
#include <bolthold/platform/win32/ShellBrowser.h>

#include "CaseName.h"

#include <gtest/gtest.h>

#include <string>

namespace fs = std::filesystem;

namespace bolthold::platform::win32 {
namespace {

// One row: a Windows path and the file URL expected for it.
struct UrlCase
{
    const char* name;
    const wchar_t* path;
    const char* url;
};

std::ostream& operator<<(std::ostream& out, const UrlCase& c)
{
    return out << c.name;
}

class FileUrls : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(FileUrls, AreWhatABrowserTakes)
{
    EXPECT_EQ(FileUrl(fs::path(GetParam().path)), GetParam().url);
}

// Backslashes become slashes; spaces, %, # and ? are percent-encoded; ö becomes its UTF-8 bytes
// %C3%B6; dot segments are resolved; and a UNC share becomes the URL's host.
INSTANTIATE_TEST_SUITE_P(
    ProductPage, FileUrls,
    ::testing::Values(
        UrlCase{"plain", L"C:\\Bolthold\\instructions.html", "file:///C:/Bolthold/instructions.html"},
        UrlCase{"space", L"C:\\Program Files\\Bolthold\\instructions.html",
                "file:///C:/Program%20Files/Bolthold/instructions.html"},
        UrlCase{"letters_beyond_ascii", L"D:\\J\u00f6rg\\a.html", "file:///D:/J%C3%B6rg/a.html"},
        UrlCase{"characters_with_a_meaning_in_urls", L"C:\\100% #1?\\a.html",
                "file:///C:/100%25%20%231%3F/a.html"},
        UrlCase{"dot_segments", L"C:\\a\\.\\b\\..\\c.html", "file:///C:/a/c.html"},
        UrlCase{"network_share", L"\\\\server\\share\\a.html", "file://server/share/a.html"}),
    testing::CaseName());

TEST(ProductPage, IsTheInstructionsPageBesideTheProgram)
{
    const fs::path folder = ProgramFolder();
    // Confirms that ProgramFolder is the folder holding this test executable.
    ASSERT_TRUE(fs::exists(folder / "platform_win32_tests.exe")) << folder;
    // Without an argument, ProductPageUrl uses the program folder; with one, it uses the folder it
    // is given.
    EXPECT_EQ(ProductPageUrl(), FileUrl(folder / "instructions.html"));
    EXPECT_EQ(ProductPageUrl(L"C:\\Program Files\\Bolthold"),
              "file:///C:/Program%20Files/Bolthold/instructions.html");
}

TEST(ShellBrowser, ReportsAnAddressTheShellCannotOpen)
{
    ShellBrowser browser;
    // Open reports failure both for an empty address and for a file that does not exist.
    EXPECT_FALSE(browser.Open(""));
    EXPECT_FALSE(browser.Open("C:\\no such folder\\instructions.html"));
}

} // namespace
} // namespace bolthold::platform::win32
