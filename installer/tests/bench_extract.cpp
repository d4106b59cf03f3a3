// Times the installer's extractor: bench_extract.exe ARCHIVE FOLDER prints the
// milliseconds ExtractArchive took and exits with its result.
#include <windows.h>

#include <cstdio>

#include "extract_archive.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_extract ARCHIVE FOLDER\n");
        return 2;
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    int result = ExtractArchive(argv[1], argv[2], nullptr);
    QueryPerformanceCounter(&end);
    double ms = double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
    std::printf("%.1f\n", ms);
    return result;
}
