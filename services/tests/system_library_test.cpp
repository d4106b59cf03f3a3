// The system's DLLs by full path: a DLL of the same name where a load by bare
// name looks first (the program's own folder, or here the folder that
// SetDllDirectoryW puts ahead of the system folder) is never the one loaded.
#include "system_library.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "helpers/test_support.h"

namespace {

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

TEST(SystemLibrary, ADllByNameComesFromTheSystemFolder) {
    testsupport::ScratchFolder scratch(L"system library");
    wchar_t system[MAX_PATH] = {};
    ASSERT_NE(0u, GetSystemDirectoryW(system, MAX_PATH));
    // Those the UI library loads by name, not loaded by this test program yet.
    for (const wchar_t* name : {L"msftedit.dll", L"msimg32.dll"}) {
        SCOPED_TRACE(e2e::Utf8Of(name));
        ASSERT_EQ(nullptr, GetModuleHandleW(name));
        ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"planted_library.dll").c_str(), (scratch / name).c_str(), FALSE));
        ASSERT_TRUE(SetDllDirectoryW(scratch.path().c_str()));
        HMODULE module = LoadSystemLibrary(name);
        SetDllDirectoryW(nullptr);
        ASSERT_TRUE(module);
        wchar_t loaded[MAX_PATH] = {};
        EXPECT_NE(0u, GetModuleFileNameW(module, loaded, MAX_PATH));
        EXPECT_EQ(0, lstrcmpiW(system, FolderOf(loaded).c_str())) << e2e::Utf8Of(loaded);
        FreeLibrary(module);
    }
}

}  // namespace
