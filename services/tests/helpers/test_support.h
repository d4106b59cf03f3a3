#pragma once
// What the service tests add to the shared test support (tests/support/e2e):
// whole-file reads as values and the stand-in program built beside the test
// program.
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

}  // namespace testsupport
