/*
 * Fetches the operating system's version text through a WMI query, keeps the last successful one
 * in a mutex-guarded shared string, and maps its major.minor part to an ordered code.
 * GetWindowsVersionCode runs the query first, so a failed query codes whatever text an earlier
 * success left, or kWinOther when none has.
 */
#include "os_version.h"

#include <mutex>

#include "wmi_query.h"

namespace {

std::mutex g_versionLock;
std::string g_versionText;

void StoreVersion(void* context, unsigned, unsigned, const std::string& text, bool present) {
    // The WMI row callback: context is the caller's std::string, and only a present value
    // overwrites it, so an absent Version leaves it empty.
    if (present) *static_cast<std::string*>(context) = text;
}

}  // namespace

int QueryOsVersionText() {
    static const wchar_t* const kProperties[] = {L"Version"};
    std::string version;
    int result = RunWmiQuery(L"SELECT * FROM Win32_OperatingSystem", kProperties, 1, StoreVersion, &version);
    if (result == 0 && !version.empty()) {
        std::lock_guard<std::mutex> lock(g_versionLock);
        g_versionText = version;
    }
    return result;
}

std::string CurrentOsVersionText() {
    std::lock_guard<std::mutex> lock(g_versionLock);
    return g_versionText;
}

std::string ShortenVersionText(const std::string& version) {
    size_t first = version.find('.');
    if (first == std::string::npos) return version;
    size_t second = version.find('.', first + 1);
    return second == std::string::npos ? version : version.substr(0, second);
}

int VersionCodeOf(const std::string& majorMinor) {
    static const struct {
        const char* version;
        int code;
    } kCodes[] = {{"5.1", kWinXp}, {"5.2", kWinServer2003}, {"6.0", kWinVista}, {"6.1", kWin7},
                  {"6.2", kWin8},  {"6.3", kWin81},          {"10.0", kWin10}};
    for (const auto& entry : kCodes)
        if (majorMinor == entry.version) return entry.code;
    return kWinOther;
}

int GetWindowsVersionCode() {
    QueryOsVersionText();
    return VersionCodeOf(ShortenVersionText(CurrentOsVersionText()));
}

std::string GetPowerOnTime() {
    std::string bootTime;
    QueryLastBootUpTime(bootTime);
    // On a text shorter than 14 characters, substr returns it whole, so an empty boot time stays
    // empty.
    return bootTime.substr(0, 14);
}
