// The program's resources, linked into this test program as into bolthold.exe: the manifest's
// effects, the version and the icon's sizes.
#include <bolthold/platform/win32/Windows.h>

#include "resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace bolthold::ui::win32 {
namespace {

// Lowercases each character with towlower, so the searches below find the folder names whatever
// case the loader reports them in.
std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); });
    return text;
}

// A null module names the running executable; the path lands in a zeroed MAX_PATH buffer, so a
// failed call yields an empty string.
std::wstring ModulePath(HMODULE module)
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

// Under Wine the version 6 library reports itself as 5.81: where it was loaded from tells.
TEST(Manifest, LoadsTheCommonControlsOfVersion6)
{
    const HMODULE controls = ::GetModuleHandleW(L"comctl32.dll");
    ASSERT_NE(controls, nullptr);
    const std::wstring path = Lower(ModulePath(controls));
    // The loaded library must come from the side-by-side store and from the folder of the version
    // 6.0 assembly the test names, not from the system folder.
    EXPECT_NE(path.find(L"winsxs"), std::wstring::npos) << path;
    EXPECT_NE(path.find(L"common-controls_6595b64144ccf1df_6.0"), std::wstring::npos) << path;
}

TEST(Manifest, MakesTheProgramAwareOfEachMonitorsDpi)
{
    // The thread's context is reduced to its awareness level, so PerMonitorV2, which reports
    // itself as per monitor aware, passes.
    EXPECT_EQ(::GetAwarenessFromDpiAwarenessContext(::GetThreadDpiAwarenessContext()),
              DPI_AWARENESS_PER_MONITOR_AWARE);
}

TEST(Manifest, AsksForUtf8AsTheCodePageAndForNoElevation)
{
    // Resource id 1 is the manifest the loader reads when an executable starts.
    const HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(nullptr, found)));
    // The resource is not terminated, so its length comes from SizeofResource; the checks match
    // text exactly, so a change of spacing or quoting in the manifest fails them.
    const std::string manifest(bytes, ::SizeofResource(nullptr, found));
    EXPECT_NE(manifest.find(">UTF-8</activeCodePage>"), std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find("PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
}

TEST(VersionResource, NamesTheProductAndTheProjectsVersion)
{
    const std::wstring self = ModulePath(nullptr);
    // Receives a value the test does not use; only the size matters.
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(self.c_str(), &ignored);
    // Zero means the executable carries no version resource, or the call failed.
    ASSERT_GT(size, 0u);
    std::vector<BYTE> data(size);
    ASSERT_TRUE(::GetFileVersionInfoW(self.c_str(), 0, size, data.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The fixed block packs major and minor into the high and low words of the most significant
    // half and patch into the high word of the other: version 1.2.3 gives dwProductVersionMS
    // 0x00010002.
    EXPECT_EQ(HIWORD(fixed->dwProductVersionMS), BOLTHOLD_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwProductVersionMS), BOLTHOLD_VERSION_MINOR);
    EXPECT_EQ(HIWORD(fixed->dwProductVersionLS), BOLTHOLD_VERSION_PATCH);
    wchar_t* name = nullptr;
    // The string table block named here must exist, or the query fails before the name is
    // compared.
    ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\ProductName",
                                 reinterpret_cast<void**>(&name), &length));
    EXPECT_EQ(std::wstring(name), L"Bolthold");
}

// The icon group as the resource compiler lays it out.
#pragma pack(push, 2)
struct IconEntry
{
    // Packing to two bytes keeps each entry 14 bytes long, as in the group resource; natural
    // alignment would pad the struct to 16 and misplace every entry after the first.
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bits;
    // The size in bytes of that image's data.
    DWORD bytes;
    // The id of the icon resource that holds the image.
    WORD id;
};
struct IconGroup
{
    WORD reserved;
    WORD type;
    WORD count;
    // Declared with one element; the resource holds count entries directly after the header, and
    // the loop indexes past the first.
    IconEntry entries[1];
};
#pragma pack(pop)

TEST(IconResource, HoldsTheSizesTheShellAsksFor)
{
    const HRSRC found =
        ::FindResourceW(nullptr, MAKEINTRESOURCEW(BOLTHOLD_ICON), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_NE(found, nullptr);
    // The group is read in place in the loaded resource.
    const auto* group = static_cast<const IconGroup*>(::LockResource(::LoadResource(nullptr, found)));
    std::vector<int> sizes;
    for (WORD i = 0; i < group->count; ++i)
        sizes.push_back(group->entries[i].width == 0 ? 256 : group->entries[i].width); // 0 stands for 256
    std::sort(sizes.begin(), sizes.end());
    // Sorted first so the order in which the images are listed does not matter; a duplicate size
    // shows as an extra entry and fails the comparison.
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));
}

} // namespace
} // namespace bolthold::ui::win32
