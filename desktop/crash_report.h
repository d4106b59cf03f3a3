#pragma once
// The browser's crash report to the product web host ("/crash_report"): five
// own members and, at the same level, the hardware-information record.
#include <json/value.h>

// "timestamp", "version", "product", "pid" (the process id text, UTF-8, may
// be empty), "process_type" "browser", then the hardware record's members.
void BuildCrashReport(const char* pid, Json::Value& report);

// Builds and posts the report. 1 after a post; -1 when the reply buffer
// cannot be allocated (nothing sent).
int PostCrashReport(const char* pid);
