#pragma once
// The program's entry, its quit routine and the install worker that the
// windows start.
#include <windows.h>

int InstallerMain(HINSTANCE instance, HINSTANCE previous, const wchar_t* commandLine, int show);

// Frees the skin archive and asks the statistics worker to stop (once), then
// posts the quit message for the calling thread (every call). Any thread.
void QuitInstaller();

// True while the skin archive is open: the install button works only then.
bool SkinArchiveOpen();

// Copies the skin archive resource into memory and opens it.
void LoadSkinZipResource();

// Writes the browser archive resource to tempFolder\browser.7z.
void init7z(const wchar_t* tempFolder);

// The install worker of the window modes (its argument is not used). After an
// install it hides the window that started it (the warning window when the
// user chose to install over an earlier one, else the main window), quits and
// ends the process with exit code 0; after a failed install it ends the
// process with exit code 1 and leaves the window as it was. Never returns.
DWORD WINAPI InstallThreadProc(void*);
