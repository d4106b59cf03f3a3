// Stand-in for the uninstaller in the desktop helper's tests. Records how it
// was started (its command line, its own path and process id) in the file
// named by TIRVO_STAND_IN_RECORD, signals the event TIRVO_STAND_IN_STARTED,
// then stays until the event TIRVO_STAND_IN_RELEASE is set, so a test can
// see that whoever started it did not wait for it.
#include <windows.h>
#include <string>

namespace {

std::wstring Environment(const wchar_t* name) {
    wchar_t value[1024];
    DWORD length = GetEnvironmentVariableW(name, value, 1024);
    if (length == 0 || length >= 1024) return std::wstring();
    return std::wstring(value, length);
}

std::string Utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   nullptr);
    std::string out(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr,
                            nullptr);
    return out;
}

}  // namespace

int wmain() {
    const std::wstring recordPath = Environment(L"TIRVO_STAND_IN_RECORD");
    if (recordPath.empty()) return 3;

    wchar_t module[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH + 1);
    const std::string record = Utf8(GetCommandLineW()) + "\n" + Utf8(module) + "\n" +
                               std::to_string(GetCurrentProcessId()) + "\n";

    // Written under another name and renamed: the test never sees half a record.
    const std::wstring partial = recordPath + L".partial";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return 4;
    DWORD written = 0;
    WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
    if (!MoveFileExW(partial.c_str(), recordPath.c_str(), MOVEFILE_REPLACE_EXISTING)) return 5;

    HANDLE started = OpenEventW(EVENT_MODIFY_STATE, FALSE, Environment(L"TIRVO_STAND_IN_STARTED").c_str());
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, Environment(L"TIRVO_STAND_IN_RELEASE").c_str());
    if (started) SetEvent(started);
    // Bounded, so a test that fails half-way leaves no process behind.
    if (release) WaitForSingleObject(release, 120000);
    if (started) CloseHandle(started);
    if (release) CloseHandle(release);
    return 0;
}
