// The TLS preload: what it loads is all that a first secure request would
// otherwise load on the request's own thread. Under Wine each of these DLLs
// brings its unix library with it when it is loaded. This runs in a program of
// its own, where nothing has loaded them yet.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <set>
#include <string>

#include "e2e.h"
#include "http_request.h"
#include "tls_preload.h"

namespace {

// The file names of the modules this process has loaded, in lower case.
std::set<std::wstring> LoadedModules() {
    std::set<std::wstring> names;
    HMODULE modules[1024];
    DWORD bytes = 0;
    if (!EnumProcessModules(GetCurrentProcess(), modules, sizeof(modules), &bytes)) return names;
    for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 1024; ++i) {
        wchar_t name[MAX_PATH];
        if (!GetModuleBaseNameW(GetCurrentProcess(), modules[i], name, MAX_PATH)) continue;
        CharLowerW(name);
        names.insert(name);
    }
    return names;
}

TEST(TlsPreload, LoadsBeforehandWhatASecureRequestWouldLoad) {
    // The service answers at once, whatever the test before asked of it.
    ASSERT_TRUE(e2e::ResetService());
    const wchar_t* tlsLibraries[] = {L"secur32.dll", L"crypt32.dll", L"bcrypt.dll"};
    std::set<std::wstring> before = LoadedModules();
    ASSERT_TRUE(before.count(L"kernel32.dll")) << "the module list cannot be read";
    for (const wchar_t* name : tlsLibraries) ASSERT_EQ(0u, before.count(name)) << "loaded already";

    EXPECT_TRUE(PreloadTlsLibraries());
    std::set<std::wstring> preloaded = LoadedModules();
    for (const wchar_t* name : tlsLibraries) EXPECT_EQ(1u, preloaded.count(name));

    // What the request still loads on its own thread has no unix side (a
    // new DLL here must be checked, under a trace, for one).
    const std::set<std::wstring> withoutUnixSide = {L"rsaenh.dll", L"schannel.dll"};
    char reply[4096];
    EXPECT_GT(doRequestFetcher(kStatisticsHost, kServicePort, L"/getpublickey", "{}", reply, sizeof(reply), L"POST",
                               kRequestSecure),
              0);
    std::wstring added;
    for (const std::wstring& name : LoadedModules())
        if (!preloaded.count(name) && !withoutUnixSide.count(name)) added += name + L" ";
    EXPECT_EQ("", std::string(added.begin(), added.end())) << "loaded by the request's own thread";
}

}  // namespace
