/*
 * Builds the removal report and posts it to the statistics service on a worker thread.
 * StartUninstallStatistics stores the install source and the thread handle in g_uninstaller, and
 * PostUninstallStatistics reads that stored source, so the start must come first.
 * WaitForUninstallStatistics then waits on the stored handle. PostUninstallStatisticsFor fetches
 * the public key, builds the record through BuildUninstallRecord and posts it.
 */
#include "uninstall_statistics.h"

#include "debug_log.h"
#include "fixed_string.h"
#include "product_identity.h"
#include "public_key.h"
#include "registry_services.h"
#include "statistics_record.h"
#include "uninstaller_state.h"

bool BuildUninstallRecord(const wchar_t* fileName, const char* publicKey, bool silent, bool update,
                          Json::Value& record) {
    Json::Value built(Json::objectValue);
    if (!BuildStatisticsRecord(fileName, publicKey, kStatisticsUninstalled, built)) return false;
    if (silent) built["silence"] = 1;
    if (update) built["upgrade"] = 1;
    // The caller's record changes only after a successful build; on failure it keeps its old
    // contents.
    record.swap(built);
    return true;
}

int PostUninstallStatisticsFor(const wchar_t* installSource) {
    if (!installSource || !*installSource) return -1;
    char key[kPublicKeySize] = {};
    if (!getPublicKey(key, sizeof(key), installSource)) {
        DebugLog(L"[Tirvo_uninstall]: getPublicKey failed\n");
        return -1;
    }
    Json::Value record;
    if (!BuildUninstallRecord(installSource, key, g_uninstaller.Silent, g_uninstaller.Update, record))
        return -1;
    PostOutcome outcome = PostStatisticsRecord(record, kUninstallReplyFloor);
    // A post that was sent but not accepted still returns 0; only an accepted one is logged.
    if (outcome == PostOutcome::kNotSent) return -1;
    if (outcome == PostOutcome::kAccepted) DebugLog(L"[Tirvo_uninstall]: Post data succ.\n");
    return 0;
}

int PostUninstallStatisticsNow() {
    PathBuffer installSource;
    if (!Get_StringRegistryValue(HKEY_CURRENT_USER, kProductKey, L"InstallSource", installSource)) return -1;
    return PostUninstallStatisticsFor(installSource.c_str());
}

DWORD WINAPI PostUninstallStatistics(void*) {
    PostUninstallStatisticsFor(g_uninstaller.installSource.c_str());
    return 0;
}

bool StartUninstallStatistics() {
    // Read before the thread starts, so the thread never reads a source that is still being
    // written.
    if (!Get_StringRegistryValue(HKEY_CURRENT_USER, kProductKey, L"InstallSource", g_uninstaller.installSource)) return false;
    HANDLE thread = CreateThread(nullptr, 0, PostUninstallStatistics, nullptr, 0, nullptr);
    if (!thread) return false;
    g_uninstaller.statisticsThread = thread;
    return true;
}

bool WaitForUninstallStatistics() { return AwaitStatisticsPost(g_uninstaller.statisticsThread); }
