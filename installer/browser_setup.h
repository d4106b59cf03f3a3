#pragma once
// The browser's own setup program registers the browser with Windows: run
// for every browser the installer leaves in place, the new one and an
// earlier one it had to put back (whose uninstaller had already run the
// setup program's removal).

// Starts folder\setup.exe -install, not waited for. False when it did not
// start (logged).
bool StartBrowserSetup(const wchar_t* folder);
