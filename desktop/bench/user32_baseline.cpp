// The yardstick of the desktop helper's start-up benchmark
// (scripts/bench-desktop.sh; not a test): the least a windowless program that
// links the user interface library does, so the helper's own cost shows.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // One real call keeps user32 among the imports.
    return GetSystemMetrics(SM_CXSCREEN) < 0 ? 1 : 0;
}
