#include "install_statistics.h"

#include <atomic>
#include <new>

#include "browser_places.h"
#include "our_install.h"
#include "debug_log.h"
#include "folder_spelling.h"
#include "install_lock.h"
#include "install_sequence.h"
#include "installer_state.h"
#include "public_key.h"
#include "registry_services.h"
#include "statistics_record.h"

namespace {

// Manual-reset events, created once by StartStatisticsWorker before the thread
// runs and never closed (they live as long as the process).
HANDLE g_stopEvent = nullptr;
HANDLE g_outcomeEvent = nullptr;
std::atomic<bool> g_installed{false};
HANDLE g_worker = nullptr;

bool StopRequested() { return g_stopEvent && WaitForSingleObject(g_stopEvent, 0) == WAIT_OBJECT_0; }

// True when the install succeeded; false when it failed or a stop came first.
bool AwaitInstallOutcome() {
    HANDLE events[2] = {g_stopEvent, g_outcomeEvent};
    DWORD which = WaitForMultipleObjects(2, events, FALSE, INFINITE);
    return which == WAIT_OBJECT_0 + 1 && !StopRequested() && g_installed.load();
}

// The install was reported, but a removal may have taken it since (the
// sequence let go of its lock when it ended): the names go into the product
// key only under the install lock, and only while the install is there and
// its entry names it, so the key never stays without an install. False when
// nothing was written.
bool RecordNamesBesideTheInstall(const wchar_t* installSource, const wchar_t* publicKeyName) {
    const wchar_t* folder = g_installer.InstallFolder.c_str();
    InstallLock lock(folder);
    PathBuffer named;
    if (!lock.Take(kStatisticsGraceMs) || !IsPlacedInstall(folder) ||
        FolderOfUninstallEntry(named) != EntryFolder::kNamed || !SameFolder(named.c_str(), folder))
        return false;
    if (!CreateRegistryKey(HKEY_CURRENT_USER, kProductKey))
        DebugLog(L"[Tirvo_setup]: cannot create the product key\n");
    Set_StringRegistryValue(HKEY_CURRENT_USER, kProductKey, L"InstallSource", installSource);
    Set_StringRegistryValue(HKEY_CURRENT_USER, kProductKey, L"PublickKey", publicKeyName);
    return true;
}

}  // namespace

bool BuildInstallStatisticsRecord(const wchar_t* ownStem, const char* key, bool silentMode, bool netSilent,
                                  bool updateMode, Json::Value& record, HardwareCollector collectHardware) {
    if (!BuildStatisticsRecord(ownStem, key, kStatisticsInstalled, record, collectHardware)) return false;
    if (silentMode) record["silence"] = netSilent ? 1 : 0;
    if (updateMode) record["upgrade"] = 1;
    return true;
}

DWORD WINAPI PostInstallStatistics(void* param) {
    StatisticsWorkerParams* params = static_cast<StatisticsWorkerParams*>(param);
    PathBuffer ownStem(params->ownStem.c_str());
    PathBuffer installSource(params->installSource.c_str());
    delete params;

    if (StopRequested()) return 0;
    char key[kPublicKeySize] = {};
    const wchar_t* keyName = installSource.c_str();
    if (!getPublicKey(key, sizeof(key), keyName)) {
        keyName = ownStem.c_str();
        if (!getPublicKey(key, sizeof(key), keyName)) {
            DebugLog(L"[Tirvo_setup]: getPublicKey failed\n");
            return DWORD(-1);
        }
    }
    Json::Value record(Json::objectValue);
    if (!BuildInstallStatisticsRecord(ownStem.c_str(), key, g_installer.SilentMode, g_installer.NetSilent,
                                      g_installer.UpdateMode, record))
        return 1;
    // The names go into the product key only for a browser that was installed:
    // a failed install leaves no product key behind.
    if (!AwaitInstallOutcome()) {
        DebugLog(L"[Tirvo_setup]: no install to report\n");
        return 1;
    }
    if (StopRequested()) return 0;
    if (!RecordNamesBesideTheInstall(keyName, ownStem.c_str()))
        DebugLog(L"[Tirvo_setup]: the install is no longer in place: its names are not recorded\n");
    if (StopRequested()) return 0;
    PostOutcome outcome = PostStatisticsRecord(record);
    DebugLog(outcome == PostOutcome::kAccepted ? L"[Tirvo_setup]: statistics accepted\n"
                                               : L"[Tirvo_setup]: statistics not accepted\n");
    return 0;
}

bool StartStatisticsWorker(const wchar_t* ownStem, const wchar_t* installSource) {
    if (g_worker) return false;
    if (!g_stopEvent) g_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!g_outcomeEvent) g_outcomeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!g_stopEvent || !g_outcomeEvent) return false;
    StatisticsWorkerParams* params = new (std::nothrow) StatisticsWorkerParams;
    if (!params) return false;
    if (!params->ownStem.assign(ownStem) || !params->installSource.assign(installSource)) {
        delete params;
        return false;
    }
    g_worker = CreateThread(nullptr, 0, PostInstallStatistics, params, 0, nullptr);
    if (!g_worker) {
        delete params;
        return false;
    }
    return true;
}

void ReportInstallOutcome(bool installed) {
    g_installed.store(installed);
    if (g_outcomeEvent) SetEvent(g_outcomeEvent);
}

void RequestStatisticsStop() {
    if (g_stopEvent) SetEvent(g_stopEvent);
}

bool WaitForStatisticsWorker() { return AwaitStatisticsPost(g_worker); }
