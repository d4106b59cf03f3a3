/*
 * Holds the single updater state and posts progress values to its window.
 */
#include "updater_state.h"

UpdaterState g_updater;

void PostProgressToWindow(unsigned value) {
    HWND window = g_updater.window;
    if (window) PostMessageW(window, kDownloadProgressMessage, WPARAM(value), 0);
}
