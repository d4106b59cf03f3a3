#include "os_version.h"
#include "wmi_query.h"

#include <windows.h>
#include <objbase.h>
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <thread>

#include "e2e.h"

namespace {

TEST(OsVersion, VersionTextsReduceToTheirCode) {
    const struct {
        const char* version;
        const char* shortened;
        int code;
    } cases[] = {
        {"5.1.2600", "5.1", 1},   {"5.2.3790", "5.2", 2},   {"6.0.6002", "6.0", 3},
        {"6.1.7601", "6.1", 4},   {"6.2.9200", "6.2", 5},   {"6.3.9600", "6.3", 6},
        {"10.0.19045", "10.0", 7}, {"10.0.22000", "10.0", 7}, {"6.4.9841", "6.4", 8},
        {"6.1", "6.1", 4},        {"10", "10", 8},          {"", "", 8},
        {"5.0.2195", "5.0", 8},   {"6.10.1", "6.10", 8},    {"6.", "6.", 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortenVersionText(c.version), c.shortened) << c.version;
        EXPECT_EQ(VersionCodeOf(ShortenVersionText(c.version)), c.code) << c.version;
    }
}

// Wine shows each program the Windows version its AppDefaults key names; the
// probe is a fresh process, so its WMI answer follows the setting.
TEST(OsVersion, EveryWineVersionSettingReachesItsCode) {
    const wchar_t* const kProbeKey = L"Software\\Wine\\AppDefaults\\os_version_probe.exe";
    const struct {
        const wchar_t* setting;
        DWORD code;
    } cases[] = {
        {L"winxp", 1}, {L"win2003", 2}, {L"vista", 3}, {L"win7", 4},
        {L"win8", 5},  {L"win81", 6},   {L"win10", 7}, {L"win2k", 8},
    };
    const std::wstring probe = L"\"" + e2e::ProgramPath(L"os_version_probe.exe") + L"\"";
    for (const auto& c : cases) {
        ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProbeKey, L"Version", c.setting));
        e2e::RunResult run = e2e::RunProgram(probe);
        ASSERT_TRUE(run.finished) << "start error " << run.startError;
        EXPECT_EQ(run.exitCode, c.code) << static_cast<const void*>(c.setting);
    }
    EXPECT_TRUE(e2e::DeleteRegTree(HKEY_CURRENT_USER, kProbeKey));
}

TEST(OsVersion, CodeOfThisProcessMatchesTheVersionTextRead) {
    int code = GetWindowsVersionCode();
    std::string text = CurrentOsVersionText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(code, VersionCodeOf(ShortenVersionText(text)));
    // The system's own answer agrees with WMI's.
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ASSERT_TRUE(GetVersionExW(&info));
#pragma GCC diagnostic pop
    EXPECT_EQ(ShortenVersionText(text), std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion));
}

TEST(OsVersion, PowerOnTimeIsFourteenDigitsOnEveryCall) {
    // Repeated calls in one process: each sets up COM again and answers.
    for (int call = 0; call < 3; ++call) {
        std::string bootTime = GetPowerOnTime();
        ASSERT_EQ(bootTime.size(), 14u) << "call " << call;
        EXPECT_EQ(bootTime.find_first_not_of("0123456789"), std::string::npos) << bootTime;
        EXPECT_EQ(bootTime.compare(0, 2, "20"), 0) << bootTime;
    }
    std::string full;
    EXPECT_EQ(QueryLastBootUpTime(full), 0);
    EXPECT_EQ(full.compare(0, 14, GetPowerOnTime()), 0) << full;
}

long SecurityAlreadySet() { return RPC_E_TOO_LATE; }
long SecurityRefused() { return E_ACCESSDENIED; }

TEST(OsVersion, ComSecurityAlreadySetStillGivesTheBootTime) {
    EXPECT_TRUE(ComSecurityUsable(S_OK));
    EXPECT_TRUE(ComSecurityUsable(RPC_E_TOO_LATE));
    EXPECT_FALSE(ComSecurityUsable(E_FAIL));
    EXPECT_FALSE(ComSecurityUsable(E_ACCESSDENIED));

    // A process whose COM security is already set (Windows answers every
    // later caller RPC_E_TOO_LATE) still reads its boot time.
    ComSecurityInitializer real = SetComSecurityInitializer(SecurityAlreadySet);
    std::string alreadySet = GetPowerOnTime();
    // A refused security call loses the boot time and nothing else.
    SetComSecurityInitializer(SecurityRefused);
    std::string refused;
    EXPECT_EQ(QueryLastBootUpTime(refused), 1);
    std::string refusedPowerOn = GetPowerOnTime();
    int code = GetWindowsVersionCode();
    std::string manufacturer, serial;
    int bios = QueryBiosInfo(manufacturer, serial);
    SetComSecurityInitializer(real);

    EXPECT_EQ(alreadySet.size(), 14u);
    EXPECT_TRUE(refused.empty());
    EXPECT_TRUE(refusedPowerOn.empty());
    EXPECT_NE(code, 8);
    EXPECT_EQ(bios, 0);
    EXPECT_FALSE(manufacturer.empty());
}

TEST(WmiQuery, MachineFactsAnswer) {
    std::string manufacturer, serial, uuid;
    EXPECT_EQ(QueryBiosInfo(manufacturer, serial), 0);
    EXPECT_FALSE(manufacturer.empty());
    EXPECT_EQ(QueryProductUuid(uuid), 0);
    std::vector<DiskEntry> disks;
    EXPECT_EQ(QueryFixedDisks(disks), 0);
    // The list is appended to, never replaced.
    std::vector<DiskEntry> twice(1);
    EXPECT_EQ(QueryFixedDisks(twice), 0);
    EXPECT_EQ(twice.size(), disks.size() + 1);
}

TEST(WmiQuery, SingleThreadedApartmentSkipsTheQuery) {
    int result = -1;
    std::string manufacturer = "", serial = "";
    std::vector<DiskEntry> disks;
    int diskResult = -1;
    std::thread worker([&] {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        result = QueryBiosInfo(manufacturer, serial);
        diskResult = QueryFixedDisks(disks);
        CoUninitialize();
    });
    worker.join();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(manufacturer.empty());
    EXPECT_TRUE(serial.empty());
    EXPECT_EQ(diskResult, 1);
    EXPECT_TRUE(disks.empty());
    // The version text read earlier in the process survives a skipped query.
    GetWindowsVersionCode();
    const std::string before = CurrentOsVersionText();
    ASSERT_FALSE(before.empty());
    int code = 0;
    std::thread sta([&] {
        HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        code = GetWindowsVersionCode();
        if (SUCCEEDED(apartment)) CoUninitialize();
    });
    sta.join();
    EXPECT_EQ(code, VersionCodeOf(ShortenVersionText(before)));
    EXPECT_EQ(CurrentOsVersionText(), before);
}

// The installer's main thread and its statistics worker both query the
// version; a third thread reading the shared text meanwhile must only ever
// see it whole.
TEST(WmiQuery, QueriesOnTwoThreadsAtOnceAgree) {
    GetWindowsVersionCode();
    const std::string known = CurrentOsVersionText();
    ASSERT_FALSE(known.empty());
    std::atomic<int> writing{2};
    std::atomic<size_t> reads{0};
    int first = 0, second = 0;
    // On a loaded machine the workers could otherwise be done before the
    // reader's first read, and the reads would overlap no query.
    auto query = [&](int& code) {
        while (reads == 0) std::this_thread::yield();
        for (int i = 0; i < 3; ++i) code = GetWindowsVersionCode();
        --writing;
    };
    std::thread a(query, std::ref(first));
    std::thread b(query, std::ref(second));
    size_t different = 0;
    while (writing > 0) {
        if (CurrentOsVersionText() != known) ++different;
        ++reads;
    }
    a.join();
    b.join();
    EXPECT_GT(reads.load(), 0u);
    EXPECT_EQ(different, 0u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, VersionCodeOf(ShortenVersionText(known)));
    EXPECT_NE(first, 8);
}

}  // namespace
