#pragma once
// What the service tests add to the shared test support (tests/support/e2e):
// whole-file reads as values, the stand-in program built beside the test
// program, and folder links made on the host.
#include <windows.h>
#include <string>

#include "e2e.h"

namespace testsupport {

using e2e::EnvironmentGuard;
using e2e::ScratchFolder;

// The stand-in program built beside the test program.
inline std::wstring RecorderPath() { return e2e::ProgramPath(L"args_recorder.exe"); }

// The file's bytes; empty when it cannot be read.
inline std::string ReadBytes(const std::wstring& path) {
    std::string bytes;
    return e2e::ReadFileBytes(path, bytes) ? bytes : std::string();
}

// A file or a folder.
inline bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

using e2e::HostPath;

// Runs a host program under Wine and waits until done() holds: a host
// program started this way gives no process handle to wait on, so its
// effect is waited for instead.
template <typename Done>
inline bool RunOnHost(const char* program, std::string line, Done done) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(program, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    for (int i = 0; i < 2000 && !done(); ++i) Sleep(10);
    return done();
}

inline bool IsLink(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A symbolic link to a folder. Wine's CreateSymbolicLinkW is a stub that
// makes nothing, so under Wine the link is made on the host (Wine reports a
// host link to a folder as a directory reparse point); on Windows the
// system call makes it.
inline bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
    const std::string hostLink = HostPath(link), hostTarget = HostPath(target);
    if (hostLink.empty() || hostTarget.empty())
        return CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) && IsLink(link);
    return RunOnHost("Z:\\bin\\ln", "/bin/ln -s \"" + hostTarget + "\" \"" + hostLink + "\"",
                     [&] { return IsLink(link); });
}

// Removes a link the Windows side of Wine cannot remove.
inline void RemoveHostLink(const std::wstring& link) {
    if (!Exists(link)) return;
    const std::string hostLink = HostPath(link);
    if (hostLink.empty()) {
        RemoveDirectoryW(link.c_str());
        return;
    }
    RunOnHost("Z:\\bin\\rm", "/bin/rm -f \"" + hostLink + "\"", [&] { return !Exists(link); });
}

}  // namespace testsupport
