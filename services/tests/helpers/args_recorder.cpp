// Stand-in for a program the services start. It appends one UTF-8 line,
// "<own path>|<command line>", to the file named by TIRVO_RECORD_LOG; when
// TIRVO_RECORD_DELETE_KEY names a key under HKEY_LOCAL_MACHINE, it deletes
// the sub-key named by the "{...}" of its command line (as an uninstaller
// removes its own entry); when TIRVO_RECORD_EVENT names an event, it sets
// it once the line is written.
#include <windows.h>
#include <cwchar>
#include <string>

static std::wstring Environment(const wchar_t* name) {
    wchar_t value[1024];
    DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length && length < 1024 ? std::wstring(value, length) : std::wstring();
}

static void AppendLine(const std::wstring& logPath, const std::wstring& line) {
    HANDLE file = CreateFileW(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, &utf8[0], size, nullptr, nullptr);
    utf8.resize(strlen(utf8.c_str()));
    utf8 += '\n';
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(file);
}

int wmain() {
    const wchar_t* commandLine = GetCommandLineW();
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);

    std::wstring log = Environment(L"TIRVO_RECORD_LOG");
    if (!log.empty()) AppendLine(log, std::wstring(self) + L"|" + commandLine);

    std::wstring uninstallKey = Environment(L"TIRVO_RECORD_DELETE_KEY");
    const wchar_t* open = wcschr(commandLine, L'{');
    const wchar_t* close = open ? wcschr(open, L'}') : nullptr;
    if (!uninstallKey.empty() && close) {
        std::wstring entry = uninstallKey + L"\\" + std::wstring(open, close + 1);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, entry.c_str());
    }

    std::wstring eventName = Environment(L"TIRVO_RECORD_EVENT");
    if (!eventName.empty()) {
        HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str());
        if (event) {
            SetEvent(event);
            CloseHandle(event);
        }
    }
    return 0;
}
