/*
 * Builds layouts that place the recording test control, and reads that control's record through
 * functions exported by its module. Layout gives one floating control named "ax" next to a button
 * named "other" that can take the focus. ControlAttributes points such a control at the module and
 * at the class ID for a kind. ControlRecord loads the same module, so the tests read the record
 * kept by the control the window created.
 */
#pragma once
// Test support for the ActiveX hosts: layouts that name the recording test
// control, and the reader of its record.
#include <windows.h>
#include <cwchar>
#include <string>
#include "test_control.h"

namespace comtest {

const wchar_t kModule[] = L"uitest_control.dll";

// Writes the kind as two upper-case hex digits at the end of the GUID text; for example, kind 10
// ends in "0A}".
inline std::wstring ClsidText(int kind) {
    wchar_t text[64];
    swprintf(text, 64, L"{6B1D0A10-5C1E-4E39-9A3B-0000000000%02X}", kind);
    return text;
}

// The control has a fixed floating position and the background is opaque white, so paint checks
// can count non-white pixels inside 10,10,110,60.
inline std::wstring Layout(const std::wstring& attributes, const wchar_t* tag = L"ActiveX") {
    return std::wstring(L"<Window size=\"300,200\"><VerticalLayout bkcolor=\"#FFFFFFFF\"><") + tag + L" name=\"ax\" float=\"true\" pos=\"10,10,110,60\" " +
           attributes + L"/><Button name=\"other\" float=\"true\" pos=\"200,10,290,40\"/></VerticalLayout></Window>";
}

inline std::wstring ControlAttributes(int kind) {
    return std::wstring(L"modulename=\"") + kModule + L"\" clsid=\"" + ClsidText(kind) + L"\"";
}

// Reads the test control's record through its exports.
class ControlRecord {
public:
    // Loads the module from the directory of the running executable by replacing the file name
    // after the last backslash.
    ControlRecord() {
        wchar_t path[MAX_PATH];
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        wcscpy(wcsrchr(path, L'\\') + 1, kModule);
        module_ = LoadLibraryW(path);
        if (!module_) return;
        log_ = reinterpret_cast<TestControlLogProc>(reinterpret_cast<void*>(GetProcAddress(module_, "TestControlLog")));
        clear_ = reinterpret_cast<TestControlClearProc>(
            reinterpret_cast<void*>(GetProcAddress(module_, "TestControlClear")));
        live_ = reinterpret_cast<TestControlLiveProc>(reinterpret_cast<void*>(GetProcAddress(module_, "TestControlLive")));
        fire_ = reinterpret_cast<TestControlFireProc>(reinterpret_cast<void*>(GetProcAddress(module_, "TestControlFire")));
        // Loaded is true only if the module and all four exports were found; the record is cleared
        // right away so each fixture starts with an empty log.
        if (Loaded()) clear_();
    }
    ~ControlRecord() {
        if (module_) FreeLibrary(module_);
    }
    bool Loaded() const { return module_ && log_ && clear_ && live_ && fire_; }
    std::string Log() const { return log_(); }
    // Wrapping the log and the line in newlines matches whole lines only; this needs every log
    // line, including the last, to end in a newline.
    bool Has(const std::string& line) const { return ("\n" + Log()).find("\n" + line + "\n") != std::string::npos; }
    bool HasPrefix(const std::string& prefix) const { return ("\n" + Log()).find("\n" + prefix) != std::string::npos; }
    void Clear() { clear_(); }
    LONG Live() const { return live_(); }
    HRESULT Fire(LONG dispid) const { return fire_(dispid); }

private:
    HMODULE module_ = nullptr;
    TestControlLogProc log_ = nullptr;
    TestControlClearProc clear_ = nullptr;
    TestControlLiveProc live_ = nullptr;
    TestControlFireProc fire_ = nullptr;
};

}  // namespace comtest
