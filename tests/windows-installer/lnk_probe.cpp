// Reads a shortcut (.lnk) through the shell's own IShellLinkW and prints what it holds, one
// "name=value" line each, in UTF-8: the target as stored (environment variables unexpanded) and the
// working folder ("Start in"). Used by the installer test under Wine. Usage: lnk_probe <shortcut>
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

namespace {

// Converts in two passes, first for the UTF-8 size, then into the buffer; an empty or
// unconvertible text writes nothing. WriteFile sends the bytes unchanged, so each line ends in a
// bare newline.
void write(HANDLE out, const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0) {
        return;
    }
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr,
                        nullptr);
    DWORD written = 0;
    WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

int fail(const char* step, HRESULT result)
{
    // Exit code 2 marks a failed step, apart from 1 for wrong usage.
    std::fprintf(stderr, "lnk_probe: %s failed, HRESULT 0x%08lx\n", step, static_cast<unsigned long>(result));
    return 2;
}

int probe(const wchar_t* shortcut)
{
    IShellLinkW* link = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      reinterpret_cast<void**>(&link));
    if (FAILED(result)) {
        return fail("CoCreateInstance(ShellLink)", result);
    }
    IPersistFile* file = nullptr;
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (FAILED(result)) {
        link->Release();
        return fail("QueryInterface(IPersistFile)", result);
    }
    result = file->Load(shortcut, STGM_READ);
    // The file interface is released as soon as Load returns; link stays held until both values
    // are read.
    file->Release();
    if (FAILED(result)) {
        link->Release();
        return fail("IPersistFile::Load", result);
    }

    // 32768 characters is the longest extended-length path; the unused tail stays zero and c_str()
    // below cuts the text at the first null.
    std::wstring target(32768, L'\0');
    // SLGP_RAWPATH returns the path as stored, environment variables unexpanded.
    result = link->GetPath(target.data(), static_cast<int>(target.size()), nullptr, SLGP_RAWPATH);
    if (FAILED(result)) {
        link->Release();
        return fail("IShellLinkW::GetPath", result);
    }
    std::wstring folder(32768, L'\0');
    result = link->GetWorkingDirectory(folder.data(), static_cast<int>(folder.size()));
    link->Release();
    if (FAILED(result)) {
        return fail("IShellLinkW::GetWorkingDirectory", result);
    }

    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    write(out, L"target=" + std::wstring(target.c_str()) + L"\n");
    write(out, L"workdir=" + std::wstring(folder.c_str()) + L"\n");
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lnk_probe <shortcut.lnk>\n");
        return 1;
    }
    // The shell link object is created in a single-threaded apartment, which the shell's objects
    // expect.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(init)) {
        return fail("CoInitializeEx", init);
    }
    const int status = probe(argv[1]);
    CoUninitialize();
    return status;
}
