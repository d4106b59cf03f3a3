#include "restart_deletion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "registry_services.h"

namespace {

using Operations = std::vector<std::wstring>;

const wchar_t kFolder[] = L"C:\\ProgramData\\Tirvo浏览器";

// Marks an earlier removal left in the install folder, beside marks that
// are not the folder's to take back.
const Operations kMarked = {
    L"\\??\\C:\\ProgramData\\Tirvo浏览器\\locales\\zh-CN.pak", L"",
    L"\\??\\C:\\ProgramData\\Tirvo浏览器.earlier\\files", L"",
    L"\\??\\c:\\programdata\\tirvo浏览器\\Tirvo_Browser.exe", L"",
    L"\\??\\C:\\ProgramData\\Tirvo浏览器\\setup.exe", L"!\\??\\C:\\Other\\setup.exe",
    L"C:\\ProgramData\\Tirvo浏览器\\locales", L"",
    L"\\??\\C:\\ProgramData\\Tirvo浏览器", L"",
    L"\\??\\C:\\ProgramData\\Tirvo", L"",
};
// What stays: the sibling folder with a longer name, the rename, and the
// folder's parent's neighbour.
const Operations kKept = {
    L"\\??\\C:\\ProgramData\\Tirvo浏览器.earlier\\files", L"",
    L"\\??\\C:\\ProgramData\\Tirvo浏览器\\setup.exe", L"!\\??\\C:\\Other\\setup.exe",
    L"\\??\\C:\\ProgramData\\Tirvo", L"",
};

TEST(WithoutRestartDeletionsIn, TakesBackOnlyTheFoldersDeletions) {
    struct Case {
        const char* what;
        const wchar_t* folder;
        const Operations& expected;
    } cases[] = {
        {"the folder", kFolder, kKept},
        {"with a trailing backslash", L"C:\\ProgramData\\Tirvo浏览器\\", kKept},
        {"other letter case", L"c:\\PROGRAMDATA\\TIRVO浏览器", kKept},
        {"a drive's root takes nothing", L"C:\\", kMarked},
        {"a relative folder takes nothing", L"ProgramData\\Tirvo浏览器", kMarked},
        {"no folder takes nothing", L"", kMarked},
        {"nor does a null one", nullptr, kMarked},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, WithoutRestartDeletionsIn(kMarked, c.folder)) << c.what;
}

// A mark and the folder are compared as the folders the system opens: the
// letter case of any script, steps and trailing dots spell the same folder.
TEST(WithoutRestartDeletionsIn, MarksInAnotherSpellingAreTheFolders) {
    const Operations marked = {
        L"\\??\\C:\\Ärger\\Tirvo浏览器\\Tirvo_Browser.exe", L"",
        L"\\??\\C:\\Ärger\\x\\..\\Tirvo浏览器.\\setup.exe", L"",
        L"\\??\\C:\\Ärger\\Tirvo浏览器", L"",
        L"\\??\\C:\\Ärger\\Tirvo浏览器.earlier", L"",
        L"\\??\\C:\\Ärger\\Tirvo浏览器\\..\\notes.txt", L"",
    };
    const Operations kept = {
        L"\\??\\C:\\Ärger\\Tirvo浏览器.earlier", L"",
        L"\\??\\C:\\Ärger\\Tirvo浏览器\\..\\notes.txt", L"",
    };
    for (const wchar_t* folder : {L"C:\\ärger\\Tirvo浏览器", L"c:\\ÄRGER\\TIRVO浏览器\\", L"C:\\Ärger\\.\\Tirvo浏览器 "})
        EXPECT_EQ(kept, WithoutRestartDeletionsIn(marked, folder));
}

TEST(WithoutRestartDeletionsIn, NothingMarkedStaysNothing) {
    EXPECT_TRUE(WithoutRestartDeletionsIn({}, kFolder).empty());
}

// Another program may mark its own deletions while the folder's are being
// taken back: what it added stays, with everything that was there, and only
// the folder's marks go. When it keeps writing, nothing is taken back and
// the call says so.
Operations g_addedMeanwhile;
int g_writesMeanwhile = 0;
void AnotherProgramMarks() {
    if (g_writesMeanwhile <= 0) return;
    --g_writesMeanwhile;
    Operations now = e2e::RestartOperations();
    now.insert(now.end(), g_addedMeanwhile.begin(), g_addedMeanwhile.end());
    e2e::SetRestartOperations(now);
}

// The desktop helper's folder (named Tirvo\desktop) is the product's too:
// the installer deletes it once its uninstaller emptied it, and the mark
// that uninstaller left on it would take what is made in that name by the
// next restart. A folder only named desktop is not.
TEST(ForgetRestartDeletionsIn, TakesBackTheDesktopHelpersFolderMarksOnly) {
    struct Cleared {
        ~Cleared() { e2e::SetRestartOperations({}); }
    } cleared;
    const Operations marked = {
        L"\\??\\C:\\Program Files\\Tirvo\\desktop", L"",
        L"\\??\\C:\\Program Files\\Tirvo\\desktop\\uninstall.exe", L"",
        L"\\??\\C:\\Program Files\\Other\\desktop", L"",
    };
    const struct {
        const wchar_t* folder;
        Operations left;
    } cases[] = {
        {L"C:\\Program Files\\Tirvo\\desktop", {L"\\??\\C:\\Program Files\\Other\\desktop", L""}},
        {L"C:\\Program Files\\Other\\desktop", marked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.folder)));
        ASSERT_TRUE(e2e::SetRestartOperations(marked));
        EXPECT_TRUE(ForgetRestartDeletionsIn(c.folder));
        EXPECT_EQ(c.left, e2e::RestartOperations());
    }
}

TEST(ForgetRestartDeletionsIn, MarksAnotherProgramAddsMeanwhileStay) {
    // Whatever the test ends with, no mark of it is left for a restart.
    struct Cleared {
        ~Cleared() {
            g_restartMarksRead = [] {};
            e2e::SetRestartOperations({});
        }
    } cleared;
    g_addedMeanwhile = {L"\\??\\C:\\Other\\added.dll", L""};
    struct Case {
        const char* what;
        int writesMeanwhile;
        bool takenBack;
    } cases[] = {
        {"one write between the read and the write", 1, true},
        {"writes that never stop", 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(e2e::SetRestartOperations(kMarked));
        g_writesMeanwhile = c.writesMeanwhile;
        g_restartMarksRead = AnotherProgramMarks;
        const bool taken = ForgetRestartDeletionsIn(kFolder);
        g_restartMarksRead = [] {};
        EXPECT_EQ(c.takenBack, taken);
        // Each of the other program's writes added its marks once more.
        Operations expected = c.takenBack ? kKept : kMarked;
        for (int i = g_writesMeanwhile; i < c.writesMeanwhile; ++i)
            expected.insert(expected.end(), g_addedMeanwhile.begin(), g_addedMeanwhile.end());
        const Operations left = e2e::RestartOperations();
        EXPECT_EQ(expected, left);
    }
}

// Marks that cannot be flushed once taken back are put back, beside what
// another program marked after they were taken: nothing of its goes.
LONG WINAPI MarkThenRefuseFlush(HKEY) {
    AnotherProgramMarks();
    return ERROR_WRITE_FAULT;
}

TEST(ForgetRestartDeletionsIn, MarksThatCannotBeFlushedArePutBackBesideOthers) {
    struct Cleared {
        ~Cleared() {
            g_flushRegistryKey = RegFlushKey;
            e2e::SetRestartOperations({});
        }
    } cleared;
    g_addedMeanwhile = {L"\\??\\C:\\Other\\added.dll", L""};
    ASSERT_TRUE(e2e::SetRestartOperations(kMarked));
    g_writesMeanwhile = 1;
    g_flushRegistryKey = MarkThenRefuseFlush;
    EXPECT_FALSE(ForgetRestartDeletionsIn(kFolder));
    // The folder's marks come back after the other program's, in their order.
    const Operations expected = {
        L"\\??\\C:\\ProgramData\\Tirvo浏览器.earlier\\files", L"",
        L"\\??\\C:\\ProgramData\\Tirvo浏览器\\setup.exe", L"!\\??\\C:\\Other\\setup.exe",
        L"\\??\\C:\\ProgramData\\Tirvo", L"",
        L"\\??\\C:\\Other\\added.dll", L"",
        L"\\??\\C:\\ProgramData\\Tirvo浏览器\\locales\\zh-CN.pak", L"",
        L"\\??\\c:\\programdata\\tirvo浏览器\\Tirvo_Browser.exe", L"",
        L"C:\\ProgramData\\Tirvo浏览器\\locales", L"",
        L"\\??\\C:\\ProgramData\\Tirvo浏览器", L"",
    };
    EXPECT_EQ(expected, e2e::RestartOperations());
}

}  // namespace
