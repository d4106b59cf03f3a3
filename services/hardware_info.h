#pragma once
// The hardware-information record that every statistics post and crash
// report carries: "bios", "cpu", "disk", "geo", "netcard", "powerOnTime",
// "sysLangID", "timezone", "win_ver".
#include <string>
#include <vector>
#include <json/value.h>

#include "wmi_query.h"

struct _IP_ADAPTER_ADDRESSES_LH;

// Writes the nine members into target (an object, or a null value that
// becomes one); members of other keys stay. Always true.
bool CollectHardwareInfo(Json::Value& target);

// CPUID: vendor receives the 12-character text of leaf 0 (EBX, EDX, ECX);
// the result is EDX of leaf 1 (the feature flags).
unsigned ReadCpuIdentity(std::string& vendor);

// The pieces of the record, from their sources.
int TimezoneSeconds(long bias);  // -60 x Bias: seconds east of UTC
Json::Value DiskListValue(const std::vector<DiskEntry>& disks);  // null when empty
// One element per adapter whose first six physical-address bytes are not all
// zero, appended to netcard (which stays null when none is accepted).
void AppendNetworkAdapters(const _IP_ADAPTER_ADDRESSES_LH* adapters, Json::Value& netcard);
