// A DLL that loads and does nothing, for the tests that plant a DLL of a
// system DLL's name.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
