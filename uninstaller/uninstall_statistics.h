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

// Fetches a public key for the install source installSource (the value
// "InstallSource" of the product key) and posts the record to the
// statistics service. Without a source or a key nothing is sent. 0 after a
// post, -1 when nothing was sent.
int PostUninstallStatisticsFor(const wchar_t* installSource);
// The same for the value stored in the product key now.
int PostUninstallStatisticsNow();

// The statistics thread: posts for the source read by
// StartUninstallStatistics (its argument is not used); returns 0.
DWORD WINAPI PostUninstallStatistics(void*);

// Reads "InstallSource" now (the removal, which runs beside the post,
// deletes the product key) and starts the thread; its handle goes into the
// process-wide state. False when there is no source (nothing to post) or
// the thread cannot start.
bool StartUninstallStatistics();

// Gives a started post the statistics grace (AwaitStatisticsPost) to end;
// true when it ended or none was started.
bool WaitForUninstallStatistics();
