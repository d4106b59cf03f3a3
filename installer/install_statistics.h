#pragma once
// The installer's statistics post: one worker thread per install fetches a
// public key for the installer's file name, records the name in the product
// key, builds the statistics record and posts it to "/postdata".
//
// The record reports an installation, so the worker records the names in the
// product key and posts only once the install sequence has reported that the
// browser was installed; a failed install writes and posts nothing. The names
// are written under the install lock and only while that install is in place
// (a removal may follow the install at once), so the product key never stays
// with them and no install beside it.
#include <windows.h>

#include <json/value.h>

#include "fixed_string.h"
#include "statistics_record.h"

struct StatisticsWorkerParams {
    PathBuffer ownStem;        // the running installer's file stem
    PathBuffer installSource;  // the stem an earlier install recorded (or ownStem)
};

// The thread procedure: 0 after a post (or a stop on request), -1 when no
// public key was obtained, 1 when the install failed and nothing was posted.
DWORD WINAPI PostInstallStatistics(void* params);

// Starts the worker with copies of the two names. False when the thread
// cannot be started.
bool StartStatisticsWorker(const wchar_t* ownStem, const wchar_t* installSource);

// The install sequence's verdict; the worker waits for it before posting.
void ReportInstallOutcome(bool installed);

// Asks the worker to stop before its next step (the quit routine); it is not
// waited for.
void RequestStatisticsStop();

// Gives a started worker the statistics grace (AwaitStatisticsPost) to end.
// True when it ended (or none was started).
bool WaitForStatisticsWorker();

// The installer's record: the common members for ownStem and key with type 1,
// "params" (the hardware record, collected once), "silence" in silent mode (1 with netSilent)
// and "upgrade": 1 in update mode. False when the common members cannot be
// built.
bool BuildInstallStatisticsRecord(const wchar_t* ownStem, const char* key, bool silentMode, bool netSilent,
                                  bool updateMode, Json::Value& record,
                                  HardwareCollector collectHardware = CollectHardwareInfo);
