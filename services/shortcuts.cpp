/*
 * Writes .lnk files through the shell's link object and removes items from the Start menu's pinned
 * list. Each call runs inside its own ComApartment. createShortcut fills a link created with
 * CoCreateInstance and saves it through its IPersistFile; a failed save is retried once after
 * deleting the partial file. unpinShortcut parses the path into a shell item and hands it to the
 * pinned-list object. Any object or function that cannot be obtained makes the call return false.
 */
#include "shortcuts.h"
#include "com_apartment.h"
#include "debug_log.h"
#include "fixed_string.h"
#include "process_services.h"
#include "system_library.h"
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

// Class and interface identifiers defined here and passed to CoCreateInstance and QueryInterface
// below.
static const CLSID kShellLinkClass = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const IID kShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const IID kPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const CLSID kStartMenuPinClass = {0xA2A9545D, 0xA0C2, 0x42B4, {0x97, 0x08, 0xA0, 0xB2, 0xBA, 0xDD, 0x77, 0xC8}};
static const IID kStartMenuPinnedList = {0x4CD19ADA, 0x25A5, 0x4A32, {0xB3, 0xB7, 0x34, 0x7B, 0xEE, 0x5B, 0xE3, 0x6B}};
static const IID kShellItem = {0x43826D1E, 0xE718, 0x42EE, {0xBC, 0x55, 0xA1, 0xE2, 0x61, 0xC3, 0x7B, 0xFE}};

// Turns a null optional string into an empty one, so each setter gets a valid pointer.
static const wchar_t* OrEmpty(const wchar_t* text) { return text ? text : L""; }

bool createShortcut(const wchar_t* target, const wchar_t* workingFolder, const wchar_t* description,
                    const wchar_t* iconFile, const wchar_t* linkPath) {
    if (!target || !linkPath) return false;
    PathBuffer link;
    // Copying into a PathBuffer bounds the link path and rejects an empty one before COM is
    // started.
    if (!link.assign(linkPath) || link.empty()) return false;

    ComApartment com;
    // CoCreateInstance needs an initialised apartment, so without one nothing is attempted.
    if (!com.ok()) return false;
    bool ok = false;
    IShellLinkW* shellLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_ALL, kShellLinkW,
                                   reinterpret_cast<void**>(&shellLink)))) {
        // A link without its target or properties is worth nothing: any
        // refused setter fails the whole call.
        bool set = SUCCEEDED(shellLink->SetPath(target)) &&
                   SUCCEEDED(shellLink->SetDescription(OrEmpty(description))) &&
                   SUCCEEDED(shellLink->SetIconLocation(OrEmpty(iconFile), 0)) &&
                   SUCCEEDED(shellLink->SetWorkingDirectory(OrEmpty(workingFolder)));
        IPersistFile* file = nullptr;
        if (set && SUCCEEDED(shellLink->QueryInterface(kPersistFile, reinterpret_cast<void**>(&file)))) {
            // TRUE makes the saved file the link object's current file.
            ok = SUCCEEDED(file->Save(link.c_str(), TRUE));
            // A save can fail part-way through its writes (Wine has done so
            // on a loaded machine): what it left goes and the link is saved
            // once more, so a browser in place keeps its link.
            if (!ok) {
                DebugLog(L"createShortcut: saving %s failed, saving again\n", link.c_str());
                // The delete's result is ignored. When nothing was left behind, the second save
                // simply creates the file.
                DeleteFileW(link.c_str());
                ok = SUCCEEDED(file->Save(link.c_str(), TRUE));
            }
            if (!ok) DebugLog(L"createShortcut: saving %s failed\n", link.c_str());
            file->Release();
        }
        // Each interface is released on every path where it was obtained, before com goes out of
        // scope.
        shellLink->Release();
    }
    return ok;
}

bool unpinShortcut(const wchar_t* path) {
    typedef HRESULT(WINAPI * CreateItemFn)(PCWSTR, IBindCtx*, REFIID, void**);
    if (!path) return false;
    ComApartment com;
    if (!com.ok()) {
        DebugLog(L"CoInitializeEx fail\n");
        return false;
    }
    bool removed = false;
    HMODULE shell = LoadSystemLibrary(L"shell32.dll");
    // Looked up in shell32, which is loaded from the system folder. When no function is found,
    // removed stays false.
    CreateItemFn createItem = LookUpFunction<CreateItemFn>(shell, "SHCreateItemFromParsingName");
    if (createItem) {
        IShellItem* item = nullptr;
        if (FAILED(createItem(path, nullptr, kShellItem, reinterpret_cast<void**>(&item)))) {
            DebugLog(L" unpinShortcut fail: %s\n", path);
            LogLastError();
        } else {
            IStartMenuPinnedList* pinnedList = nullptr;
            if (FAILED(CoCreateInstance(kStartMenuPinClass, nullptr, CLSCTX_INPROC_SERVER, kStartMenuPinnedList,
                                        reinterpret_cast<void**>(&pinnedList)))) {
                DebugLog(L"CoCreateInstance fail\n");
            } else {
                // removed is true only when RemoveFromList succeeded. Every earlier failure leaves
                // it false and is logged.
                removed = SUCCEEDED(pinnedList->RemoveFromList(item));
                if (!removed) DebugLog(L"unpinShortcut pStartMenuPinnedList->RemoveFromList\n");
                pinnedList->Release();
            }
            item->Release();
        }
    }
    // The library is freed only after every interface obtained through it has been released.
    if (shell) FreeLibrary(shell);
    return removed;
}
