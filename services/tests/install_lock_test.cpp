// The install lock: one lock per folder however it is written or however
// long its path, seen by every session; several taken in one order; and a
// removal started by the holder can tell that its starter holds it.
#include "install_lock.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <atomic>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "helpers/test_support.h"

namespace {

using testsupport::ScratchFolder;

// Holds folder's lock on a thread of its own (as another process would) until
// the object goes.
class HeldElsewhere {
public:
    explicit HeldElsewhere(const std::wstring& folder)
        : thread_([this, folder] {
              InstallLock lock(folder.c_str());
              taken_ = lock.Take(5000) ? 1 : 0;
              while (!done_) Sleep(5);
          }) {
        while (taken_ < 0) Sleep(5);
    }
    ~HeldElsewhere() {
        done_ = true;
        thread_.join();
    }
    bool Taken() const { return taken_ == 1; }

private:
    std::atomic<int> taken_{-1};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

std::wstring LongFolder(const std::wstring& base, size_t length) {
    const std::wstring last = L"\\Tirvo浏览器";
    std::wstring folder = base + L"\\";
    while (folder.size() + 20 + last.size() < length) folder += L"long-part\\";
    return folder + std::wstring(length - folder.size() - last.size(), L'x') + last;
}

TEST(InstallLock, OneLockPerFolderWhateverItsSpellingOrLength) {
    ScratchFolder scratch(L"lock_spelling");
    const std::wstring longFolder = LongFolder(scratch.path(), 250);
    ASSERT_EQ(250u, longFolder.size());
    struct Case {
        const char* what;
        std::wstring held, asked;
    } cases[] = {
        {"the same text", L"C:\\Ärger\\Tirvo浏览器", L"C:\\Ärger\\Tirvo浏览器"},
        {"other letter case, not only ASCII", L"C:\\Ärger\\Tirvo浏览器", L"c:\\ärger\\TIRVO浏览器"},
        {"separators and blanks", L"C:\\Ärger\\Tirvo浏览器", L" C:/Ärger//Tirvo浏览器\\ "},
        {"a path too long for an object name", longFolder, longFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring name = InstallLockName(c.asked.c_str());
        EXPECT_EQ(0u, name.find(L"Global\\")) << "seen by every session";
        EXPECT_EQ(InstallLockName(L"C:\\a").size(), name.size()) << "one length for every folder";
        EXPECT_EQ(InstallLockName(c.held.c_str()), name);
        {
            HeldElsewhere held(c.held);
            ASSERT_TRUE(held.Taken());
            InstallLock lock(c.asked.c_str());
            EXPECT_FALSE(lock.Take(0)) << "one folder, one lock";
        }
        InstallLock lock(c.asked.c_str());
        EXPECT_TRUE(lock.Take(0)) << "free again once let go";
    }
    EXPECT_NE(InstallLockName(L"C:\\a\\Tirvo浏览器"), InstallLockName(L"C:\\b\\Tirvo浏览器"));
    EXPECT_TRUE(InstallLockName(L"").empty());
    InstallLock none(L"");
    EXPECT_FALSE(none.Take(0)) << "no folder, no lock to hold";
}

// Two installs whose folders cross (each one's own folder is the other's
// earlier one) both get their locks, one after the other, and never hold
// them at the same time. Each take is given time to interleave with the other.
TEST(InstallLock, CrossedFoldersAreTakenOneAfterTheOther) {
    const std::wstring x = L"C:\\crossed-x\\Tirvo浏览器", y = L"C:\\crossed-y\\Tirvo浏览器";
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> holders{0}, overlaps{0}, ready{0};
        auto install = [&](std::vector<std::wstring> folders, bool* taken) {
            ++ready;
            while (ready < 2) Sleep(0);
            InstallLocks locks;
            *taken = locks.Take(folders, 3000);
            if (*taken) {
                if (++holders > 1) ++overlaps;
                Sleep(20);
                --holders;
            }
        };
        bool firstTaken = false, secondTaken = false;
        std::thread first(install, std::vector<std::wstring>{x, y}, &firstTaken);
        std::thread second(install, std::vector<std::wstring>{y, L"c:/CROSSED-X/Tirvo浏览器/", y}, &secondTaken);
        first.join();
        second.join();
        ASSERT_TRUE(firstTaken && secondTaken) << "round " << round;
        ASSERT_EQ(0, int(overlaps)) << "round " << round;
    }
    InstallLocks none;
    EXPECT_FALSE(none.Take({x, L""}, 0)) << "a folder without a lock is not taken";
}

// The probe (a child of this process) reports whether its starter holds the
// folder's lock; a probe started by another program that does not hold it
// (the probe's own child) says no.
TEST(InstallLock, ARemovalKnowsWhenItsStarterHoldsTheLock) {
    const std::wstring folder = L"C:\\starter\\Tirvo浏览器";
    const std::wstring probe = L"\"" + e2e::ProgramPath(L"lock_probe.exe") + L"\" \"" + folder + L"\"";
    // Exit codes: 0 starter holds it, 1 it is free to take, 2 someone else holds it.
    EXPECT_EQ(1u, e2e::RunProgram(probe).exitCode);
    {
        InstallLock lock(folder.c_str());
        ASSERT_TRUE(lock.Take(0));
        EXPECT_EQ(0u, e2e::RunProgram(probe).exitCode);
        EXPECT_EQ(2u, e2e::RunProgram(probe + L" -through-child").exitCode);
    }
    EXPECT_EQ(1u, e2e::RunProgram(probe).exitCode);
}

// The holder's mark is named after the lock and a process id: anyone may
// make an object of that name first. A removal never takes a mark that
// another user made for its starter (here made with another owner, as
// another user's reads) as its starter's hold, and a run whose own mark is
// there before it does not hold the lock as if it could hand it over.
TEST(InstallLock, ASquattedHolderMarkIsNoHandOver) {
    const std::wstring folder = L"C:\\squatted\\Tirvo浏览器";
    const std::wstring probe = L"\"" + e2e::ProgramPath(L"lock_probe.exe") + L"\" \"" + folder + L"\"";
    wchar_t id[16];
    swprintf(id, 16, L"_%08lx", static_cast<unsigned long>(GetCurrentProcessId()));
    const std::wstring markName = InstallLockName(folder.c_str()) + id;
    struct Case {
        const char* what;
        const wchar_t* security;  // of the squatter's object, null for the default
    } cases[] = {
        {"made by another user", L"O:ANG:AND:(A;;GA;;;WD)"},
        {"made by a program of this user", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, FALSE};
        if (c.security) {
            ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.security, SDDL_REVISION_1, &descriptor,
                                                                             nullptr));
            attributes.lpSecurityDescriptor = descriptor;
        }
        HANDLE squatted = CreateEventW(&attributes, TRUE, TRUE, markName.c_str());
        ASSERT_NE(nullptr, squatted);
        // Exit codes as above: 1, the lock is free, not "held by the starter".
        if (c.security) {
            EXPECT_EQ(1u, e2e::RunProgram(probe).exitCode) << "a foreign mark taken as the hand-over";
        }
        {
            InstallLock lock(folder.c_str());
            EXPECT_FALSE(lock.Take(0)) << "held with a mark that is not this run's own";
        }
        CloseHandle(squatted);
        if (descriptor) LocalFree(descriptor);
        InstallLock lock(folder.c_str());
        EXPECT_TRUE(lock.Take(0)) << "taken once the squatter let go";
        InstallLock again(folder.c_str());
        EXPECT_TRUE(again.Take(0)) << "taken again by its holder: its own mark is no squatter's";
        EXPECT_EQ(0u, e2e::RunProgram(probe).exitCode);
    }
}

}  // namespace
