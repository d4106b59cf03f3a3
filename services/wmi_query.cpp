/*
 * Runs WQL queries against ROOT\CIMV2 and hands each requested property of each returned object,
 * as ANSI text, to a caller's sink. RunWmiQuery lets one query run at a time through a
 * process-wide mutex, and RunWmiQueryAlone does the work: it initialises COM, optionally sets
 * process security through a replaceable initializer, then connects, sets the proxy blanket,
 * queries and enumerates. Everything it acquires is released and COM is uninitialised before it
 * returns. The Query functions choose the properties and a sink: StoreLastValue keeps the last
 * present value per output, and StoreDisk appends one DiskEntry per object.
 */
#include "wmi_query.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <wbemcli.h>
#include <mutex>

#include "debug_log.h"

namespace {

// Any VARIANT as ANSI text (the string form COM gives it).
bool VariantToAnsi(VARIANT& value, std::string& text) {
    VARIANT asText;
    VariantInit(&asText);
    const VARIANT* source = &value;
    // For a BSTR the caller's variant is read directly and asText stays empty, so the VariantClear
    // at the end frees only a converted copy.
    if (value.vt != VT_BSTR) {
        if (FAILED(VariantChangeType(&asText, &value, 0, VT_BSTR))) return false;
        source = &asText;
    }
    BSTR wide = source->bstrVal;
    text.clear();
    // A null or empty BSTR still returns true, so the property is reported as present with empty
    // text.
    int length = wide ? static_cast<int>(SysStringLen(wide)) : 0;
    if (length > 0) {
        // The first call only measures the bytes needed and the second fills them; the explicit
        // length means no terminator is written into text.
        int bytes = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
        if (bytes > 0) {
            text.resize(static_cast<size_t>(bytes));
            WideCharToMultiByte(CP_ACP, 0, wide, length, &text[0], bytes, nullptr, nullptr);
        }
    }
    VariantClear(&asText);
    return true;
}

template <typename T>
void ReleaseInterface(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

long InitializeComSecurity() {
    return CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE,
                                nullptr, EOAC_NONE, nullptr);
}

ComSecurityInitializer g_securityInitializer = InitializeComSecurity;

}  // namespace

ComSecurityInitializer SetComSecurityInitializer(ComSecurityInitializer initializer) {
    ComSecurityInitializer previous = g_securityInitializer;
    // Passing null restores the built-in CoInitializeSecurity call, so the call through
    // g_securityInitializer never goes through a null pointer.
    g_securityInitializer = initializer ? initializer : InitializeComSecurity;
    return previous;
}

bool ComSecurityUsable(long hr) {
    return SUCCEEDED(hr) || hr == RPC_E_TOO_LATE;
}

namespace {

int RunWmiQueryAlone(const wchar_t* wql, const wchar_t* const* properties, unsigned propertyCount,
                     WmiValueSink sink, void* context, bool initializeSecurity) {
    // A failed CoInitializeEx is not balanced by CoUninitialize, so it returns at once; a
    // successful one is undone on every later exit.
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(hr)) {
        DebugLog(L"WMI: CoInitializeEx failed (0x%08lx)\n", static_cast<unsigned long>(hr));
        return 1;
    }
    if (initializeSecurity) {
        hr = g_securityInitializer();
        if (!ComSecurityUsable(hr)) {
            DebugLog(L"WMI: CoInitializeSecurity failed (0x%08lx)\n", static_cast<unsigned long>(hr));
            CoUninitialize();
            return 1;
        }
    }

    IWbemLocator* locator = nullptr;
    IWbemServices* services = nullptr;
    IEnumWbemClassObject* enumerator = nullptr;
    int result = 1;
    // The strings are allocated before the call chain, so the single cleanup below frees them
    // whichever step fails.
    BSTR nameSpace = SysAllocString(L"ROOT\\CIMV2");
    BSTR language = SysAllocString(L"WQL");
    BSTR query = SysAllocString(wql);

    hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                          reinterpret_cast<void**>(&locator));
    // Each step runs only when every earlier one succeeded, so hr carries the first failure to the
    // log below.
    if (SUCCEEDED(hr))
        hr = locator->ConnectServer(nameSpace, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services);
    if (SUCCEEDED(hr))
        hr = CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                               RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    if (SUCCEEDED(hr))
        hr = services->ExecQuery(language, query, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                 &enumerator);
    if (SUCCEEDED(hr) && enumerator) {
        unsigned objectIndex = 0;
        for (;;) {
            IWbemClassObject* object = nullptr;
            ULONG returned = 0;
            // Objects come one at a time; the loop ends as soon as none is returned, and Next's
            // own hr is not examined further.
            hr = enumerator->Next(WBEM_INFINITE, 1, &object, &returned);
            if (returned == 0 || !object) break;
            for (unsigned i = 0; i < propertyCount; ++i) {
                VARIANT value;
                VariantInit(&value);
                std::string text;
                bool present = false;
                // A failed Get, an empty or null value, or a failed conversion all give present
                // false with empty text, yet the sink is still called, so each object yields
                // exactly propertyCount calls in property order.
                if (SUCCEEDED(object->Get(properties[i], 0, &value, nullptr, nullptr)) && value.vt != VT_EMPTY &&
                    value.vt != VT_NULL) {
                    present = VariantToAnsi(value, text);
                }
                VariantClear(&value);
                sink(context, objectIndex, i, text, present);
            }
            object->Release();
            ++objectIndex;
        }
        // The query counts as successful even when it returns no objects.
        result = 0;
    } else {
        DebugLog(L"WMI: query failed (0x%08lx)\n", static_cast<unsigned long>(hr));
    }

    ReleaseInterface(enumerator);
    ReleaseInterface(services);
    ReleaseInterface(locator);
    SysFreeString(query);
    SysFreeString(language);
    SysFreeString(nameSpace);
    CoUninitialize();
    return result;
}

// One query at a time in the process. The installer's main thread and its
// statistics worker both query; Wine's WMI provider damages the heap when two
// threads query at once (seen in the tests), and on Windows the queries are
// short enough that waiting costs nothing noticeable.
std::mutex g_queryLock;

}  // namespace

int RunWmiQuery(const wchar_t* wql, const wchar_t* const* properties, unsigned propertyCount,
                WmiValueSink sink, void* context, bool initializeSecurity) {
    // The lock is held through every sink call, so a sink must not start another query: std::mutex
    // is not recursive.
    std::lock_guard<std::mutex> lock(g_queryLock);
    return RunWmiQueryAlone(wql, properties, propertyCount, sink, context, initializeSecurity);
}

namespace {

// The single-object queries: each object's value overwrites the output, so
// the last object with a value wins.
struct LastValues {
    // Indexed by propertyIndex; the second slot is null only for one-property queries, which never
    // reach it.
    std::string* outputs[2];
};

void StoreLastValue(void* context, unsigned, unsigned propertyIndex, const std::string& text, bool present) {
    // An absent value leaves the output untouched, so what the caller put there stays when no
    // object has a value.
    if (present) *static_cast<LastValues*>(context)->outputs[propertyIndex] = text;
}

void StoreDisk(void* context, unsigned objectIndex, unsigned propertyIndex, const std::string& text, bool present) {
    auto& disks = *static_cast<std::vector<DiskEntry>*>(context);
    // Property 0 opens the entry for each object, which relies on the sink's call order; an object
    // without a serial number still gets an entry.
    if (propertyIndex == 0) disks.emplace_back();
    if (!present) return;
    if (propertyIndex == 0) disks.back().serialNumber = text;
    else disks.back().caption = text;
}

}  // namespace

int QueryBiosInfo(std::string& manufacturer, std::string& serialNumber) {
    static const wchar_t* const kProperties[] = {L"Manufacturer", L"SerialNumber"};
    LastValues values{{&manufacturer, &serialNumber}};
    return RunWmiQuery(L"SELECT * FROM Win32_BIOS", kProperties, 2, StoreLastValue, &values);
}

int QueryProductUuid(std::string& uuid) {
    static const wchar_t* const kProperties[] = {L"UUID"};
    LastValues values{{&uuid, nullptr}};
    return RunWmiQuery(L"SELECT * FROM Win32_ComputerSystemProduct", kProperties, 1, StoreLastValue, &values);
}

int QueryFixedDisks(std::vector<DiskEntry>& disks) {
    static const wchar_t* const kProperties[] = {L"SerialNumber", L"Caption"};
    // Only drives whose MediaType begins with "Fixed hard disk" are listed; existing entries in
    // disks are kept.
    return RunWmiQuery(L"SELECT * FROM Win32_DiskDrive WHERE (MediaType LIKE 'Fixed hard disk%')", kProperties, 2,
                       StoreDisk, &disks);
}

int QueryLastBootUpTime(std::string& bootTime) {
    static const wchar_t* const kProperties[] = {L"LastBootUpTime"};
    LastValues values{{&bootTime, nullptr}};
    // This is the only query that sets process COM security first, through the current
    // initializer.
    return RunWmiQuery(L"SELECT LastBootUpTime FROM Win32_OperatingSystem", kProperties, 1, StoreLastValue, &values,
                       true);
}
