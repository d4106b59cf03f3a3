// Device names, as Windows reads them: a file name that passes here would
// open a device instead of a file. The same rule guards downloaded names.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "device_name.h"
#include "download_address.h"

namespace {

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text) out += *text < 0x80 ? char(*text) : '?';
    return out;
}

TEST(DeviceName, ReservedStemsWhateverFollows) {
    struct Case {
        const wchar_t* name;
        bool device;
    } cases[] = {
        {L"CON", true}, {L"con", true}, {L"Prn.txt", true}, {L"aux.tar.gz", true}, {L"NUL", true},
        {L"CONIN$", true}, {L"conout$.log", true}, {L"COM1", true}, {L"com9.exe", true}, {L"LPT1", true},
        {L"lpt0", true},
        // A blank before the dot is dropped by the system: still the device.
        {L"nul .txt", true}, {L"COM1 .txt", true}, {L"CON .exe", true}, {L"aux  ", true},
        // Windows folds the superscript digits to 1-3.
        {L"COM\u00B9", true}, {L"com\u00B2.txt", true}, {L"LPT\u00B3", true}, {L"lpt\u00B9 .log", true},
        // Names that only look alike.
        {L"console.txt", false}, {L"com10", false}, {L"COM", false}, {L"nul_file", false}, {L"connection", false},
        {L"lpt\u00B4", false}, {L" nul", false}, {L"xcon", false}, {L"", false}, {L"COMA", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.device, IsDeviceName(c.name, std::wcslen(c.name))) << Narrow(c.name);
        // A plain file name is never a device.
        if (c.device) {
            EXPECT_FALSE(IsPlainFileName(c.name)) << Narrow(c.name);
        }
    }
    EXPECT_FALSE(IsDeviceName(nullptr, 0));
}

TEST(DeviceName, OnlyTheGivenLengthCounts) {
    // An archive entry's part is checked in place, inside a longer path.
    const wchar_t* path = L"nul/readme.txt";
    EXPECT_TRUE(IsDeviceName(path, 3));
    EXPECT_FALSE(IsDeviceName(path + 4, std::wcslen(path + 4)));
    EXPECT_TRUE(IsDeviceName(L"COM12", 4));
    EXPECT_FALSE(IsDeviceName(L"COM12", 5));
}

}  // namespace
