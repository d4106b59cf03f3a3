/*
 * Opens a web address with the shell and falls back to Internet Explorer, found by full path under
 * Program Files, when the default handler fails. OpenUrl calls FallbackBrowserPath only after the
 * first ShellExecuteW call fails, and it logs the last error at each failed start.
 */
#include "shell_services.h"
#include "com_apartment.h"
#include "debug_log.h"
#include "file_services.h"
#include "shell_folder.h"
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

bool FallbackBrowserPath(PathBuffer& out) {
    PathBuffer programFiles;
    if (!GetShellFolderPath(CSIDL_PROGRAM_FILES, programFiles) ||
        !JoinPath(programFiles.c_str(), L"Internet Explorer\\iexplore.exe", out))
        return false;
    // A folder or a reparse point with that name is refused, so only a plain file counts as the
    // fallback.
    const DWORD attributes = GetFileAttributesW(out.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

bool OpenUrl(const wchar_t* address) {
    if (!address || !*address) return false;
    // The handler may be a shell extension; a thread already in another
    // apartment keeps it and the call goes ahead there.
    ComApartment com;
    HINSTANCE rc = ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, SW_SHOWMAXIMIZED);
    // ShellExecuteW reports success with a value above 32. Any lower value is an error code.
    if (reinterpret_cast<INT_PTR>(rc) > 32) return true;
    LogLastError();
    PathBuffer browser;
    if (!FallbackBrowserPath(browser)) {
        DebugLog(L"[Tirvo]: no Internet Explorer in Program Files: %s not opened\n", address);
        return false;
    }
    // The full path is the file and the address is its parameter, so the bare program name is
    // never searched for.
    rc = ShellExecuteW(nullptr, L"open", browser.c_str(), address, nullptr, SW_SHOWMAXIMIZED);
    if (reinterpret_cast<INT_PTR>(rc) > 32) return true;
    LogLastError();
    return false;
}
