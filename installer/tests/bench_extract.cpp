// The extraction benchmark's program (scripts/bench-extract.sh; not a test).
//
//   bench_extract step ARCHIVE FOLDER
//       the installer's payload step, as the install sequence takes it: the
//       archive unpacked into a staging folder beside FOLDER, then put in
//       place; prints "<milliseconds> <peak working set in bytes> <cores>
//       <milliseconds until unpacked into the staging folder>"
//       and exits with ExtractArchive's result (2 when placing fails).
//   bench_extract installer INSTALLER PAYLOAD OUT
//       writes a copy of the installer carrying PAYLOAD as its browser
//       archive, for timing a whole silent install.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "extract_archive.h"
#include "file_services.h"
#include "staged_install.h"

namespace {

int PayloadStep(const wchar_t* archive, const wchar_t* folder) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    PathBuffer root, staging;
    if (!MakeStagingFolder(folder, false, root, staging)) return 2;
    LARGE_INTEGER unpacked;
    int result = ExtractArchive(archive, staging.c_str(), nullptr);
    QueryPerformanceCounter(&unpacked);
    if (result == 0) {
        KillRunningArchiveExes(archive, folder);
        if (!PlaceStagedFolder(staging.c_str(), folder)) result = 2;
    }
    DeleteDirectoryTree(root.c_str());
    QueryPerformanceCounter(&end);
    double ms = double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    double unpackMs = double(unpacked.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
    std::printf("%.1f %lu %lu %.1f\n", ms, static_cast<unsigned long>(memory.PeakWorkingSetSize),
                static_cast<unsigned long>(info.dwNumberOfProcessors), unpackMs);
    return result;
}

bool ReadWholeFile(const wchar_t* path, std::vector<char>& bytes) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < 0x7FFFFFFF;
    if (ok) {
        bytes.resize(size_t(size.QuadPart));
        DWORD got = 0;
        ok = bytes.empty() || (ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr) && got == bytes.size());
    }
    CloseHandle(file);
    return ok;
}

int InstallerWithPayload(const wchar_t* installer, const wchar_t* payload, const wchar_t* out) {
    std::vector<char> bytes;
    if (!ReadWholeFile(payload, bytes) || !CopyFileW(installer, out, FALSE)) return 1;
    HANDLE update = BeginUpdateResourceW(out, FALSE);
    if (!update) return 1;
    BOOL ok = UpdateResourceW(update, L"ZIP", MAKEINTRESOURCEW(107), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                              bytes.data(), DWORD(bytes.size()));
    return EndUpdateResourceW(update, !ok) && ok ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && wcscmp(argv[1], L"step") == 0) return PayloadStep(argv[2], argv[3]);
    if (argc == 5 && wcscmp(argv[1], L"installer") == 0) return InstallerWithPayload(argv[2], argv[3], argv[4]);
    std::fprintf(stderr, "usage: bench_extract step ARCHIVE FOLDER | installer INSTALLER PAYLOAD OUT\n");
    return 3;
}
