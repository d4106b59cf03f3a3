/*
 * Posts the browser's opened or closed report: the registry's "InstallSource" names the file, its
 * public key is fetched, and the statistics record with the process id is built and sent.
 */
#include "open_close_statistics.h"

#include <windows.h>

#include "debug_log.h"
#include "fixed_string.h"
#include "public_key.h"
#include "registry_services.h"
#include "statistics_record.h"

bool BuildOpenCloseRecord(const wchar_t* fileName, const char* publicKey, bool opened, const char* pid,
                          Json::Value& record) {
    Json::Value built(Json::objectValue);
    if (!BuildStatisticsRecord(fileName, publicKey, opened ? kStatisticsBrowserOpened : kStatisticsBrowserClosed,
                               built))
        return false;
    built["pid"] = pid ? pid : "";
    // The swap comes only after every member is set, so a failed build returns before it and
    // leaves record untouched.
    record.swap(built);
    return true;
}

int PostOpenCloseStatistics(bool opened, const char* pid) {
    PathBuffer installSource;
    // Without "InstallSource" no key is fetched and nothing is posted.
    if (!Get_StringRegistryValue(HKEY_CURRENT_USER, kProductKey, L"InstallSource", installSource)) return -1;

    char key[kPublicKeySize] = {};
    if (!getPublicKey(key, sizeof(key), installSource.c_str())) {
        DebugLog(L"getPublicKey failed\n");
        return -1;
    }
    DebugLog(L"getPublicKey success\n");

    Json::Value record;
    if (!BuildOpenCloseRecord(installSource.c_str(), key, opened, pid, record)) return -1;
    PostOutcome outcome = PostStatisticsRecord(record);
    // Only kNotSent gives -1; a rejected or unanswered post still returns 0.
    if (outcome == PostOutcome::kNotSent) return -1;
    if (outcome == PostOutcome::kAccepted) DebugLog(L"when open or close browser,Post data succ.\n");
    return 0;
}
