// Stands in for bolthold.exe in the Windows installer and the portable .zip until the Win32 program
// is merged (packaging/windows/CMakeLists.txt names the program to package). It opens no window: it
// writes its own path into bolthold-standin-ran.txt in its working folder, so that a test that starts
// it through the Start-menu shortcut sees which program ran and in which folder.
#include <windows.h>

#include <string>

namespace {

std::string toUtf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                            nullptr, nullptr);
    }
    return utf8;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    std::wstring self(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (length == 0 || length >= self.size()) {
        return 2;
    }
    self.resize(length);
    const std::string text = toUtf8(self) + "\r\n";

    const HANDLE file = CreateFileW(L"bolthold-standin-ran.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 3;
    }
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return wrote && written == text.size() ? 0 : 4;
}
