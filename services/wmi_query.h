#pragma once
// Facts about the machine read through WMI (ROOT\CIMV2). Every text is in the
// ANSI code page. Each query initialises COM for the multithreaded apartment
// on the calling thread and uninitialises it before returning; on a thread
// that already belongs to a single-threaded apartment the query is skipped.
// Results: 0 on success, 1 on failure (for diagnostics; the outputs stay
// empty when nothing could be read).
#include <string>
#include <vector>

struct DiskEntry {
    std::string serialNumber;  // "SerialNumber"
    std::string caption;       // "Caption"
};

// One query: for each object, the properties in order; values that are empty
// or null are reported as absent. sink(context, objectIndex, propertyIndex,
// text, present) runs for every property of every object. initializeSecurity
// also sets the process's COM security first (CoInitializeSecurity).
using WmiValueSink = void (*)(void* context, unsigned objectIndex, unsigned propertyIndex,
                              const std::string& text, bool present);
int RunWmiQuery(const wchar_t* wql, const wchar_t* const* properties, unsigned propertyCount,
                WmiValueSink sink, void* context, bool initializeSecurity = false);

int QueryBiosInfo(std::string& manufacturer, std::string& serialNumber);
int QueryProductUuid(std::string& uuid);
int QueryFixedDisks(std::vector<DiskEntry>& disks);  // appends
int QueryLastBootUpTime(std::string& bootTime);

// CoInitializeSecurity's answer: RPC_E_TOO_LATE means the process's security
// is already set (an earlier call, or an earlier COM call that set it), which
// serves the query as well as a fresh S_OK.
bool ComSecurityUsable(long hr);

// The process-security call the boot-time query makes (CoInitializeSecurity
// with default authentication and impersonation). Replaceable so that the
// answers a system can give are testable; returns the previous one.
using ComSecurityInitializer = long (*)();
ComSecurityInitializer SetComSecurityInitializer(ComSecurityInitializer initializer);
