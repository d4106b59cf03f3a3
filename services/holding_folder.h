#pragma once
// Holding folders: an update moves each earlier item it replaces into a
// folder "old*.tmp" inside the install folder, because the file of a running
// program (the updater that started the update) can be moved but not
// deleted. Whatever still runs from there keeps its folder only until it
// ends: the folder is marked to go at the next restart, and the next updater
// or installer that starts removes it at once.
#include "fixed_string.h"

// The prefix GetTempFileNameW gives a holding folder's name; ".tmp" follows.
constexpr wchar_t kHoldingFolderPrefix[] = L"old";

// Deletes the folder tree; what cannot go now (a program running from it, a
// file held open) is marked for deletion at the next restart. True when the
// tree is gone.
bool DeleteTreeNowOrAtRestart(const wchar_t* tree);

// DeleteTreeNowOrAtRestart for every holding folder of folder.
void RemoveHoldingFolders(const wchar_t* folder);
