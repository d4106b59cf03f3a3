// The switches a downloaded installer is started with (after a blank, as
// they follow the program): what the installer
// reads back to install over the right folder in the right language.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"
#include "installer_hand_off.h"
#include "language_table.h"

using e2e::Utf8Of;

TEST(InstallerHandOff, InstallsOverTheFolderInTheLanguage) {
    struct Case {
        const char* why;
        const wchar_t* folder;
        const wchar_t* code;
        HandOffMode mode;
        const char* expected;
    } cases[] = {
        {"update mode shows its own progress", L"C:\\ProgramData\\Tirvo浏览器", L"zh-CN", HandOffMode::kShowUpdate,
         " -updateDIR=\"C:\\ProgramData\\Tirvo浏览器\" -lang=\"zh-CN\""},
        {"repair runs silently", L"D:\\x", L"en-GB", HandOffMode::kSilent,
         " -updateDIR=\"D:\\x\" -lang=\"en-GB\" -silentInstall"},
        {"an unknown folder is passed on empty", L"", L"ar", HandOffMode::kShowUpdate, " -updateDIR=\"\" -lang=\"ar\""},
        {"a long code is cut to 19 characters", L"C:\\b", L"abcdefghijklmnopqrstuvwxyz", HandOffMode::kSilent,
         " -updateDIR=\"C:\\b\" -lang=\"abcdefghijklmnopqrs\" -silentInstall"},
    };
    for (const Case& c : cases) {
        std::wstring arguments = L"untouched";
        ASSERT_TRUE(BuildInstallerHandOffArguments(c.folder, c.code, c.mode, arguments)) << c.why;
        EXPECT_EQ(c.expected, Utf8Of(arguments)) << c.why;
    }
}

TEST(InstallerHandOff, RefusesWhatCannotBeHandedOver) {
    std::wstring arguments = L"untouched";
    EXPECT_FALSE(BuildInstallerHandOffArguments(L"C:\\b", nullptr, HandOffMode::kSilent, arguments));
    // A folder past the command line's bound would reach the installer cut.
    EXPECT_FALSE(BuildInstallerHandOffArguments(std::wstring(600, L'a').c_str(), L"zh-CN", HandOffMode::kShowUpdate,
                                                arguments));
    EXPECT_EQ(L"untouched", arguments);
}
