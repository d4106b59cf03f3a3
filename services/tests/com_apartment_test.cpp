// COM for one scope on the calling thread: in place inside the scope, gone
// after it, and an apartment the thread had before is left as it was.
#include "com_apartment.h"
#include "shortcuts.h"
#include "helpers/test_support.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <thread>

namespace {

enum class Apartment { kNone, kSingle, kMulti };

// What the calling thread has, read without changing it: asking for the
// multi-threaded apartment is refused in a single-threaded one, answered
// S_FALSE in a multi-threaded one and S_OK (then undone) without COM.
Apartment CurrentApartment() {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (hr == RPC_E_CHANGED_MODE) return Apartment::kSingle;
    if (SUCCEEDED(hr)) CoUninitialize();
    return hr == S_FALSE ? Apartment::kMulti : Apartment::kNone;
}

// Runs body on a fresh thread that first enters the given apartment (and
// leaves it after body), so no test leaves COM behind on the test thread.
void OnThread(Apartment before, const std::function<void()>& body) {
    std::thread worker([&] {
        HRESULT hr = S_OK;
        if (before == Apartment::kSingle) hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (before == Apartment::kMulti) hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ASSERT_TRUE(SUCCEEDED(hr));
        body();
        if (before != Apartment::kNone) CoUninitialize();
    });
    worker.join();
}

TEST(ComApartment, ScopeHasAnApartmentAndLeavesTheThreadAsItWas) {
    const struct {
        const char* name;
        Apartment before;
        bool ok;
        Apartment inside;
    } cases[] = {
        {"thread without COM", Apartment::kNone, true, Apartment::kSingle},
        {"thread already single-threaded", Apartment::kSingle, true, Apartment::kSingle},
        // Refused, and the refusal must not undo the thread's own apartment.
        {"thread in the multi-threaded apartment", Apartment::kMulti, false, Apartment::kMulti},
    };
    for (const auto& c : cases) {
        OnThread(c.before, [&] {
            {
                ComApartment com;
                EXPECT_EQ(com.ok(), c.ok) << c.name;
                EXPECT_EQ(CurrentApartment(), c.inside) << c.name;
            }
            EXPECT_EQ(CurrentApartment(), c.before) << c.name;
        });
    }
}

// The shell services that start COM for their call leave none behind.
TEST(ComApartment, ShellServicesLeaveNoApartmentBehind) {
    testsupport::ScratchFolder scratch(L"com_balance");
    std::wstring target = scratch / L"a.exe";
    std::wstring link = scratch / L"a.lnk";
    const struct {
        const char* name;
        std::function<void()> call;
    } calls[] = {
        {"createShortcut", [&] { createShortcut(target.c_str(), scratch.path().c_str(), L"a", target.c_str(), link.c_str()); }},
        {"unpinShortcut", [&] { unpinShortcut(link.c_str()); }},
    };
    for (const auto& c : calls) {
        OnThread(Apartment::kNone, [&] {
            c.call();
            EXPECT_EQ(CurrentApartment(), Apartment::kNone) << c.name;
        });
    }
}

}  // namespace
