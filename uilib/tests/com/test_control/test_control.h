#pragma once
// The recording ActiveX control the host tests load through "modulename":
// its class ids and the exports that read and steer it.
#include <windows.h>

// {6B1D0A10-5C1E-4E39-9A3B-0000000000NN}: the last byte picks the behaviour.
#define TEST_CONTROL_CLSID(n) {0x6B1D0A10, 0x5C1E, 0x4E39, {0x9A, 0x3B, 0, 0, 0, 0, 0, n}}

enum TestControlKind {
    kTestWindowless = 1,   // activates windowless, draws a blue block, hit only in its left half
    kTestWindowed = 2,     // activates with a child window of its own
    kTestNoOleObject = 3,  // the class has no IOleObject
    kTestInitNewFails = 4, // InitNew reports failure
    kTestInvisible = 5,    // invisible at run time, with a view object
    kTestUncountedSite = 6, // keeps its client site without a reference, yet releases it when dropped
};
const int kTestLastKind = kTestUncountedSite;

// The colour the windowless control draws (COLORREF).
const COLORREF kTestControlColor = RGB(0, 128, 255);

extern "C" {
// Every call the host made, one per line, since the last clear.
typedef const char*(WINAPI* TestControlLogProc)();
typedef void(WINAPI* TestControlClearProc)();
// Objects alive.
typedef LONG(WINAPI* TestControlLiveProc)();
// Fires the connected event sink (if any) with the dispatch id; returns
// Invoke's result or E_FAIL without a sink.
typedef HRESULT(WINAPI* TestControlFireProc)(LONG dispid);
}
