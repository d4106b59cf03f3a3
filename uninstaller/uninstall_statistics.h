#pragma once
// The removal report: the statistics record of type 3, posted once the user
// chose to uninstall, beside the removal.
#include <windows.h>

#include <json/value.h>

// The record for the recorded install source fileName and the public key
// obtained for it; "silence" and "upgrade" (1) when those switches were given.
// False when the file name cannot be converted.
bool BuildUninstallRecord(const wchar_t* fileName, const char* publicKey, bool silent, bool update,
                          Json::Value& record);

// Reads "InstallSource" of the product key, fetches a public key for it and
// posts the record to the statistics service. Without the value or a key
// nothing is sent. 0 after a post, -1 when nothing was sent.
int PostUninstallStatisticsNow();

// The statistics thread (its argument is not used); returns 0.
DWORD WINAPI PostUninstallStatistics(void*);

// Starts the thread and keeps its handle in the process-wide state.
bool StartUninstallStatistics();
