// A helper process for the extraction tests:
//   installer_test_helper.exe sleep             waits up to a minute, then ends
//   installer_test_helper.exe terminate PATH    TerminateProcessByPath(PATH);
//                                               exit code 10 + its result
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "extract_archive.h"
#include "process_kill.h"

int wmain(int argc, wchar_t** argv) {
    if (argc >= 2 && wcscmp(argv[1], L"sleep") == 0) {
        Sleep(60000);
        return 0;
    }
    if (argc >= 3 && wcscmp(argv[1], L"terminate") == 0) return 10 + TerminateProcessByPath(argv[2]);
    return 2;
}
