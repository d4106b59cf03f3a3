// Drives the real programs of a built tree through their windows with
// synthetic input and asks for a screenshot of each window and state
// (scripts/screenshots.sh takes them from the display). Not a test.
//
//   screenshot_driver <folder> <program>...
//
// For every shot it writes <folder>\<name>.request holding the screen
// rectangle "left top width height" and waits for <folder>\<name>.png.
// Each program is one scene function in the table at the bottom: the
// uninstaller's and the updater's windows join it as their own functions.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

#include "e2e.h"
#include "e2e_windows.h"

namespace {

const wchar_t kMainTitle[] = L"Tirvo浏览器安装程序";
const wchar_t kFolderName[] = L"Tirvo浏览器";
const wchar_t kDesktopEntry[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tirvo_Desktop";
const wchar_t kGateEvent[] = L"TirvoInstallerE2EGate";
const UINT kInstallProgressMessage = WM_APP + 0x101;
// Room around a window for its shadow.
const int kMargin = 24;

std::wstring g_folder;
int g_failures = 0;

void Fail(const char* what) {
    std::fprintf(stderr, "screenshot_driver: %s\n", what);
    ++g_failures;
}

using e2e::Bluish;
using e2e::ClientSize;
using e2e::Click;
using e2e::ScreenPixel;
using e2e::WaitUntil;

// A calm, even desktop behind the windows (Xvfb's own is black).
void ShowDesktopBackdrop() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = CreateSolidBrush(RGB(0xE4, 0xE9, 0xF0));
    wc.lpszClassName = L"ScreenshotBackdrop";
    RegisterClassW(&wc);
    HWND backdrop = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0,
                                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                    wc.hInstance, nullptr);
    ShowWindow(backdrop, SW_SHOWNA);
    UpdateWindow(backdrop);
}

// Asks for a shot of the window with room for its shadow, and waits for it.
void Shot(const wchar_t* name, HWND window) {
    RECT rc = {};
    GetWindowRect(window, &rc);
    char request[128];
    std::snprintf(request, sizeof(request), "%ld %ld %ld %ld\n", rc.left - kMargin, rc.top - kMargin,
                  rc.right - rc.left + 2 * kMargin, rc.bottom - rc.top + 2 * kMargin);
    const std::wstring base = g_folder + L"\\" + name;
    if (!e2e::WriteFileBytes(base + L".request", request)) return Fail("cannot write a request");
    if (!WaitUntil([&] { return e2e::FileExists(base + L".png"); })) Fail("a shot was not taken");
}

struct Program {
    HANDLE process = nullptr;
    DWORD pid = 0;
    bool Start(const std::wstring& exe) {
        std::wstring line = L"\"" + e2e::ProgramPath(exe.c_str()) + L"\"";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
        CloseHandle(pi.hThread);
        process = pi.hProcess;
        pid = pi.dwProcessId;
        return true;
    }
    // Waits for the program to end (ends it when it does not).
    void Finish() {
        if (!process) return;
        if (WaitForSingleObject(process, 60000) != WAIT_OBJECT_0) {
            Fail("a program did not end");
            TerminateProcess(process, 1);
        }
        CloseHandle(process);
        process = nullptr;
    }
};


// The program's skinned window once it has the client size and its skin
// shows at bluePoint.
HWND AwaitWindow(const Program& program, const wchar_t* title, SIZE size, POINT bluePoint) {
    HWND window = e2e::AwaitProcessWindow(program.pid, L"UIMainFrame", title);
    if (!window) {
        Fail("a window did not come up");
        return nullptr;
    }
    if (!WaitUntil([&] {
            SIZE now = ClientSize(window);
            return now.cx == size.cx && now.cy == size.cy && Bluish(ScreenPixel(window, bluePoint));
        }))
        Fail("a window did not paint");
    return window;
}

// ---- the installer: first window, folder panel, progress, warning ----------

// An earlier desktop helper whose uninstaller holds the install until the
// gate opens, so that the progress view stays up for its shot.
HANDLE StageInstallGate() {
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, kGateEvent);
    std::wstring helper = L"C:\\screenshot-gate\\Tirvo\\desktop";
    SHCreateDirectoryExW(nullptr, helper.c_str(), nullptr);
    CopyFileW(e2e::ProgramPath(L"installer_e2e_gate.exe").c_str(), (helper + L"\\uninstall.exe").c_str(), FALSE);
    e2e::WriteRegString(HKEY_CURRENT_USER, kDesktopEntry, L"UninstallString",
                        helper + L"\\Tirvo_Desktop.exe --uninstall");
    return gate;
}

void InstallerScenes() {
    HANDLE gate = StageInstallGate();
    Program installer;
    if (!installer.Start(L"Tirvo_win.exe")) return Fail("the installer did not start");
    HWND window = AwaitWindow(installer, kMainTitle, SIZE{580, 380}, POINT{20, 120});
    if (window) {
        Shot(L"installer-first", window);
        Click(window, POINT{543, 353});  // the arrow opens the folder panel
        WaitUntil([&] { return ClientSize(window).cy == 442; });
        Sleep(300);
        Shot(L"installer-folder-panel", window);
        Click(window, POINT{290, 289});  // install
        WaitUntil([&] { return e2e::FileExists(e2e::TempFolder() + L"\\uninstall.exe.log"); });
        PostMessageW(window, kInstallProgressMessage, 37, 0);
        WaitUntil([&] { return Bluish(ScreenPixel(window, POINT{200, 310})); });
        Sleep(300);
        Shot(L"installer-progress", window);
    }
    SetEvent(gate);
    installer.Finish();
    CloseHandle(gate);

    // Installed now: a second run asks whether to install over it.
    Program again;
    if (!again.Start(L"Tirvo_win.exe")) return Fail("the installer did not start again");
    HWND warning = AwaitWindow(again, kFolderName, SIZE{350, 210}, POINT{200, 16});
    if (warning) {
        Shot(L"installer-warning", warning);
        Click(warning, POINT{285, 174});  // no
    }
    again.Finish();
}

struct Scene {
    const wchar_t* program;
    void (*run)();
};
const Scene kScenes[] = {
    {L"installer", InstallerScenes},
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: screenshot_driver <folder> <program>...\n");
        return 2;
    }
    g_folder = argv[1];
    // The pointer out of the way: no control comes up hot.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    ShowDesktopBackdrop();
    for (int i = 2; i < argc; ++i) {
        bool known = false;
        for (const Scene& scene : kScenes) {
            if (wcscmp(scene.program, argv[i]) != 0) continue;
            known = true;
            scene.run();
        }
        if (!known) Fail("no scenes for that program");
    }
    return g_failures ? 1 : 0;
}
