// Linked into a second build of the uninstaller for its window tests: at the
// removal step that TIRVO_UNINSTALL_SEAM_SWAP_STEP names, the folder is
// renamed aside ("<folder>.aside") and the folder TIRVO_UNINSTALL_SEAM_SWAP_IN
// names moved into its name, and the browser program found there started
// with the argument TIRVO_UNINSTALL_SEAM_SWAP_RUN, as whoever owns the folder
// above could do at that moment. "swapped" goes to the file
// TIRVO_UNINSTALL_SEAM_LOG names when the rename went, "started" once
// that program runs.
#include <windows.h>

#include <cstring>
#include <string>

#include "removal_sequence.h"

namespace {

std::wstring Environment(const wchar_t* name) {
    wchar_t value[1024] = {};
    DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? value : L"";
}

void Log(const char* line) {
    const std::wstring log = Environment(L"TIRVO_UNINSTALL_SEAM_LOG");
    HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (file == INVALID_HANDLE_VALUE) return;
    WriteFile(file, line, DWORD(strlen(line)), &written, nullptr);
    CloseHandle(file);
}

void SwapAt(const wchar_t* folder, const wchar_t* step) {
    const std::wstring other = Environment(L"TIRVO_UNINSTALL_SEAM_SWAP_IN");
    if (other.empty() || Environment(L"TIRVO_UNINSTALL_SEAM_SWAP_STEP") != step) return;
    const std::wstring aside = std::wstring(folder) + L".aside";
    if (!MoveFileW(folder, aside.c_str())) return;
    Log("swapped\n");
    if (!MoveFileW(other.c_str(), folder)) return;
    std::wstring line = L"\"" + std::wstring(folder) + L"\\Tirvo_Browser.exe\" " +
                        Environment(L"TIRVO_UNINSTALL_SEAM_SWAP_RUN");
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        Log("started\n");
    }
}

struct SeamSet {
    SeamSet() { g_removalStep = SwapAt; }
} g_seamSet;

}  // namespace
