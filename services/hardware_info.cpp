/*
 * Gathers facts about the machine into one JSON object: power-on time, time-zone offset, region,
 * BIOS identity, fixed disks, network adapters, CPU vendor and feature bits, system language and
 * Windows version. CollectHardwareInfo drives it, calling each query in turn and putting its
 * result under its own key. The helpers above it turn raw system data (CPUID registers, a
 * time-zone bias, disk entries, the adapter list) into JSON values. The adapter list is gathered
 * before the CPU but stored last.
 */
#include "hardware_info.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <objbase.h>
#include <cpuid.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "debug_log.h"
#include "os_version.h"
#include "text_convert.h"

// Leaf 0 gives the vendor text in EBX, EDX, ECX order, and leaf 1 gives the feature bits in EDX,
// which are returned. When either call fails, the result is 0 and vendor is left as it was.
unsigned ReadCpuIdentity(std::string& vendor) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Every processor this runs on has CPUID; __get_cpuid checks it anyway.
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return 0;
    // Twelve vendor bytes go into a zeroed 16-byte buffer, so the text always ends in a zero.
    char text[16] = {};
    std::memcpy(text, &ebx, 4);
    std::memcpy(text + 4, &edx, 4);
    std::memcpy(text + 8, &ecx, 4);
    unsigned features = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &features)) return 0;
    vendor = text;
    return features;
}

// Bias is the minutes added to local time to reach UTC, so the sign flips to give seconds east of
// UTC: a bias of -60 (UTC+1) gives 3600.
int TimezoneSeconds(long bias) {
    return static_cast<int>(-60 * bias);
}

// Each disk becomes {"code": serial, "desc": caption}. With no disks the result stays null, not an
// empty array.
Json::Value DiskListValue(const std::vector<DiskEntry>& disks) {
    Json::Value list;  // null until the first disk
    for (const DiskEntry& disk : disks) {
        Json::Value element(Json::objectValue);
        element["code"] = disk.serialNumber;
        element["desc"] = disk.caption;
        list.append(element);
    }
    return list;
}

// Appends one object per adapter. "ip" is the adapter's first IPv4 unicast address and is absent
// when it has none.
void AppendNetworkAdapters(const IP_ADAPTER_ADDRESSES* adapters, Json::Value& netcard) {
    for (const IP_ADAPTER_ADDRESSES* adapter = adapters; adapter; adapter = adapter->Next) {
        Json::Value card;
        for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress; unicast;
             unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            if (address && address->sa_family == AF_INET) {
                card["ip"] = FormatIpv4Address(address);
                break;
            }
        }
        // Fewer than six address bytes count as zero bytes.
        unsigned char mac[6] = {};
        std::memcpy(mac, adapter->PhysicalAddress,
                    adapter->PhysicalAddressLength < 6 ? adapter->PhysicalAddressLength : 6);
        // An adapter whose hardware address is all zero is skipped whole, even when it has an IPv4
        // address.
        if (!(mac[0] | mac[1] | mac[2] | mac[3] | mac[4] | mac[5])) continue;
        char macText[18];
        // Lower-case hex pairs joined by dashes take 17 characters plus the terminating zero.
        std::snprintf(macText, sizeof(macText), "%.2x-%.2x-%.2x-%.2x-%.2x-%.2x", mac[0], mac[1], mac[2], mac[3],
                      mac[4], mac[5]);
        card["mac"] = macText;
        // The UTF-8 copy is freed here; when conversion gives null, "desc" is empty.
        char* description = WideToUtf8(adapter->Description ? adapter->Description : L"");
        card["desc"] = description ? description : "";
        std::free(description);
        card["if_type"] = static_cast<int>(adapter->IfType);
        card["stat"] = static_cast<int>(adapter->OperStatus);
        netcard.append(card);
    }
}

namespace {

Json::Value CollectNetworkAdapters() {
    Json::Value netcard;
    ULONG size = 0;
    // With a null buffer, this call only measures the size the list needs.
    GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, nullptr, &size);
    if (size == 0) return netcard;
    // The second call asks for less (IPv4 only) than the first measured.
    auto* buffer = static_cast<IP_ADAPTER_ADDRESSES*>(std::malloc(size));
    if (!buffer) return netcard;
    ULONG code = GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST, nullptr, buffer, &size);
    // On failure the reason goes to the debug log and the result stays null.
    if (code != NO_ERROR) {
        DebugLog(L"Call to GetAdaptersAddresses failed.\n");
        wchar_t* message = nullptr;
        if (FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr)) {
            DebugLog(L"%ls", message);
            LocalFree(message);
        }
    } else {
        AppendNetworkAdapters(buffer, netcard);
    }
    std::free(buffer);
    return netcard;
}

}  // namespace

// A target that is not an object is replaced by an empty one; keys it already has are overwritten
// only where named here. It always returns true.
bool CollectHardwareInfo(Json::Value& target) {
    if (!target.isObject()) target = Json::Value(Json::objectValue);

    target["powerOnTime"] = GetPowerOnTime();

    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    target["timezone"] = TimezoneSeconds(zone.Bias);

    target["geo"] = static_cast<int>(GetUserGeoID(GEOCLASS_NATION));

    std::string manufacturer, serialNumber, uuid;
    QueryBiosInfo(manufacturer, serialNumber);
    QueryProductUuid(uuid);
    Json::Value bios(Json::objectValue);
    bios["manufacturer"] = manufacturer;
    bios["sn"] = serialNumber;
    bios["uuid"] = uuid;
    target["bios"] = bios;

    std::vector<DiskEntry> disks;
    QueryFixedDisks(disks);
    target["disk"] = DiskListValue(disks);

    Json::Value netcard = CollectNetworkAdapters();

    std::string vendor;
    Json::Value cpu(Json::objectValue);
    cpu["cpu_id"] = static_cast<Json::UInt>(ReadCpuIdentity(vendor));
    cpu["cpu_type"] = vendor;
    target["cpu"] = cpu;

    target["sysLangID"] = static_cast<int>(GetSystemDefaultLangID());
    target["win_ver"] = GetWindowsVersionCode();
    target["netcard"] = netcard;
    return true;
}
