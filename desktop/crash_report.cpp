/*
 * Builds the browser's crash report as one JSON object, its own members beside the hardware ones,
 * and posts it to the product web host.
 */
#include "crash_report.h"

#include "debug_log.h"
#include "hardware_info.h"
#include "http_request.h"
#include "process_services.h"
#include "statistics_record.h"

void BuildCrashReport(const char* pid, Json::Value& report) {
    Json::Value built(Json::objectValue);
    built["timestamp"] = GetUnixTime();
    built["version"] = kProductVersionText;
    built["product"] = kStatisticsProduct;
    built["pid"] = pid ? pid : "";
    built["process_type"] = "browser";
    CollectHardwareInfo(built);
    // The object is built apart and then swapped in, so report is replaced whole rather than
    // merged with what it held.
    report.swap(built);
}

int PostCrashReport(const char* pid) {
    Json::Value report;
    BuildCrashReport(pid, report);
    PostOutcome outcome = PostJsonRecord(kProductWebHost, L"/crash_report", report);
    // Only kNotSent gives -1; a rejected or unanswered post still returns 1.
    if (outcome == PostOutcome::kNotSent) return -1;
    if (outcome == PostOutcome::kAccepted) DebugLog(L"Post data succ.\n");
    return 1;
}
