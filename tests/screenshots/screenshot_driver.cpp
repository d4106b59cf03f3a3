// Drives the real programs of a built tree through their windows with
// synthetic input and asks for a screenshot of each window and state
// (scripts/screenshots.sh takes them from the display). Not a test.
//
//   screenshot_driver <folder> <program>...
//
// For every shot it writes <folder>\<name>.request holding the screen
// rectangle "left top width height" and waits for <folder>\<name>.png.
// Each program is one scene function in the table at the bottom. The
// uninstaller's and the updater's scenes need the local test service running
// (scripts/screenshots.sh starts it) and a tree built for it.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

#include "e2e.h"
#include "e2e_windows.h"

namespace {

const wchar_t kMainTitle[] = L"Tirvo浏览器安装程序";
const wchar_t kUninstallerTitle[] = L"卸载Tirvo浏览器";
using e2e::kFolderName;
using e2e::kDesktopEntry;
using e2e::kBrowserEntry;
using e2e::kProductKey;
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

const COLORREF kBackdrop = RGB(0xE4, 0xE9, 0xF0);

// A calm, even desktop behind the windows (Xvfb's own is black).
void ShowDesktopBackdrop() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = CreateSolidBrush(kBackdrop);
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
    bool Start(const std::wstring& exe, const std::wstring& arguments = L"") {
        std::wstring line = L"\"" + e2e::ProgramPath(exe.c_str()) + L"\"";
        if (!arguments.empty()) line += L" " + arguments;
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
        CloseHandle(pi.hThread);
        process = pi.hProcess;
        pid = pi.dwProcessId;
        return true;
    }
    // The program that shows a window started by another one.
    bool Adopt(HWND window) {
        GetWindowThreadProcessId(window, &pid);
        process = e2e::OpenWindowProcess(window);
        return process != nullptr;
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


// The program's skinned window of this client size once its skin shows at
// bluePoint. Looked for again on every try: the window before it (of the
// same class and title) may still be up when the wait begins.
HWND AwaitWindow(const Program& program, const wchar_t* title, SIZE size, POINT bluePoint) {
    HWND window = nullptr;
    if (!WaitUntil([&] {
            window = e2e::FindProcessWindow(program.pid, L"UIMainFrame", title, true);
            if (!window) return false;
            SIZE now = ClientSize(window);
            return now.cx == size.cx && now.cy == size.cy && Bluish(ScreenPixel(window, bluePoint));
        })) {
        Fail("a window did not come up");
        return nullptr;
    }
    return window;
}

// Without a window manager a hidden window's image stays on screen for a
// while: waits until the backdrop shows again where the window was (a point
// that no later window of the scene covers).
void AwaitGone(HWND hidden) {
    RECT rc = {};
    GetWindowRect(hidden, &rc);
    POINT probe = {(rc.left + rc.right) / 2, rc.top + 4};
    if (!WaitUntil([&] {
            HDC screen = GetDC(nullptr);
            COLORREF c = GetPixel(screen, probe.x, probe.y);
            ReleaseDC(nullptr, screen);
            return c == kBackdrop;
        }))
        Fail("a hidden window stayed on screen");
}

// The gate of the gate stand-in (installer_e2e_gate): shut, whatever an
// earlier scene left.
HANDLE ShutGate() {
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, kGateEvent);
    if (gate) ResetEvent(gate);
    return gate;
}

std::wstring DefaultInstallFolder() {
    wchar_t base[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base);
    return std::wstring(base) + L"\\" + kFolderName;
}

// ---- the installer: first window, folder panel, progress, warning ----------

// An earlier desktop helper whose uninstaller holds the install until the
// gate opens, so that the progress view stays up for its shot.
HANDLE StageInstallGate() {
    HANDLE gate = ShutGate();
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
    e2e::DeleteRegTree(HKEY_CURRENT_USER, kDesktopEntry);  // the gate holds no later install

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

// ---- the uninstaller: first, second, third window running and finished ------

// The three windows, from the first to the finished removal; the gate holds
// the removal while the third window lands.
void ShootUninstallerWindows(const Program& uninstaller, HANDLE gate) {
    HWND first = AwaitWindow(uninstaller, kUninstallerTitle, SIZE{600, 600}, POINT{20, 100});
    if (!first) return;
    Shot(L"uninstaller-first", first);
    Click(first, POINT{421, 579});  // confirm
    HWND second = AwaitWindow(uninstaller, kUninstallerTitle, SIZE{500, 280}, POINT{480, 50});
    if (!second) return;
    AwaitGone(first);
    Shot(L"uninstaller-second", second);
    Click(second, POINT{338, 251});  // one-click uninstall
    HWND third = AwaitWindow(uninstaller, kUninstallerTitle, SIZE{700, 440}, POINT{20, 100});
    if (!third) return;
    Sleep(300);
    Shot(L"uninstaller-progress", third);
    SetEvent(gate);
    // The bar at its end: the removal is done.
    if (!WaitUntil([&] { return Bluish(ScreenPixel(third, POINT{695, 329})); }))
        return Fail("the removal did not finish");
    Sleep(300);
    Shot(L"uninstaller-complete", third);
}

// Removing an install of the real installer as Windows does it: the uninstall
// entry's command (the desktop helper) starts the uninstaller's copy. The
// browser's setup program is the gate stand-in; the removal report is
// answered late, which keeps the finished window up (the uninstaller waits
// for its report before it ends).
void UninstallerScenes() {
    e2e::ResetService();
    e2e::SetScenario(std::string(R"({"routes": {"POST /postdata": {"delay": 20, "json": {"code": "200"}}}})"));
    // The survey page goes to a program that opens nothing.
    e2e::WriteRegString(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", L"Browsers", L"true");
    if (!e2e::RunProgram(L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -silentInstall").finished)
        return Fail("the silent install did not end");
    const std::wstring folder = DefaultInstallFolder();
    e2e::AwaitProgramsBelow(folder);
    std::wstring command;
    if (!e2e::ReadRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString", command))
        return Fail("the install left no uninstall entry");
    CopyFileW(e2e::ProgramPath(L"installer_e2e_gate.exe").c_str(), (folder + L"\\setup.exe").c_str(), FALSE);

    HANDLE gate = ShutGate();
    e2e::RunProgram(command);
    Program uninstaller;
    HWND window = e2e::AwaitProcessWindow(0, L"UIMainFrame", kUninstallerTitle);
    if (window && uninstaller.Adopt(window)) {
        ShootUninstallerWindows(uninstaller, gate);
    } else {
        Fail("the uninstaller did not come up");
    }
    SetEvent(gate);
    uninstaller.Finish();
    CloseHandle(gate);
}

// ---- the updater: the offer, and the download under way --------------------

// The service offers the recording stand-in as a newer installer and sends
// it in two parts with a pause between: the bar stops part-way for its shot,
// then the download ends and the stand-in runs as the installer.
void UpdaterScenes() {
    std::string installer;
    if (!e2e::ReadFileBytes(e2e::BuildDir() + L"\\payload\\stand_ins\\setup.exe", installer))
        return Fail("no stand-in installer to offer");
    e2e::ResetService();
    e2e::PutDownloadFile("Tirvo_setup.exe", installer);
    Json::Value scenario;
    const std::string url = e2e::Utf8Of(e2e::DownloadUrl("/Tirvo_setup.exe"));
    scenario["routes"]["PUT /product_url"] = e2e::UpdateOfferAnswer("1.6.0.0", url, e2e::SystemMd5Hex(installer));
    Json::Value& download = scenario["downloads"]["/Tirvo_setup.exe"];
    download["file"] = "Tirvo_setup.exe";
    download["trickle"]["chunk"] = Json::UInt(installer.size() * 3 / 5);
    download["trickle"]["pause"] = 10;
    e2e::SetScenario(scenario);
    e2e::DeleteRegValue(HKEY_CURRENT_USER, kProductKey, L"CancelTime");

    Program updater;
    if (!updater.Start(L"updater.exe", L"-lang=\"zh-CN\" -installDIR=\"" + DefaultInstallFolder() + L"\""))
        return Fail("the updater did not start");
    HWND window = AwaitWindow(updater, kFolderName, SIZE{580, 386}, POINT{20, 100});
    if (window) {
        // The offered version beside its caption.
        WaitUntil([&] { return e2e::InkIn(window, RECT{290, 222, 560, 250}, Bluish) > 20; });
        Sleep(300);
        Shot(L"updater-offer", window);
        Click(window, POINT{290, 350});  // update
        // The bar with the first part of the download in.
        if (!WaitUntil([&] { return Bluish(ScreenPixel(window, POINT{120, 248})); }))
            Fail("the download did not show");
        Sleep(300);
        Shot(L"updater-progress", window);
    }
    updater.Finish();
    for (const wchar_t* left : {L"\\Tirvo_setup.exe", L"\\Tirvo_setup.exe.log"})
        e2e::RemoveTree(e2e::TempFolder() + left);
}

struct Scene {
    const wchar_t* program;
    void (*run)();
};
const Scene kScenes[] = {
    {L"installer", InstallerScenes},
    {L"uninstaller", UninstallerScenes},
    {L"updater", UpdaterScenes},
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
