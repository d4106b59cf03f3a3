#pragma once
// The browser's "opened" and "closed" reports: the statistics record of type
// 2 or 4 with the browser's process id, posted to the statistics service.
#include <json/value.h>
#include "product_identity.h"

// The record for fileName and its publicKey: the common statistics members,
// "type" 2 when opened, else 4, and "pid" (the process id text, UTF-8, may be
// empty). False when the record cannot be built.
bool BuildOpenCloseRecord(const wchar_t* fileName, const char* publicKey, bool opened, const char* pid,
                          Json::Value& record);

// Reads "InstallSource", fetches its public key and posts the record. 0 after
// a post; -1 when nothing was sent (no "InstallSource", no key, no memory).
int PostOpenCloseStatistics(bool opened, const char* pid);
