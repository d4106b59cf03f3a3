// A move cut between its two steps is finished by the next start only where
// the record proves it the product's own: a record without its proof, or one
// whose source is no leftover of ours, moves nothing.
#include "move_record.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "helpers/test_support.h"
#include "folder_spelling.h"
#include "install_leftovers.h"
#include "owner_trust.h"
#include "product_identity.h"

namespace {

using testsupport::Exists;
using testsupport::ScratchFolder;

TEST(MoveRecord, OnlyAProvenRecordOfOursIsFinished) {
    enum Record { kProven, kUnproven, kNone, kSecondOverFirst, kHandedOver };
    struct Case {
        const char* what;
        Record record;
        bool sourceOurs;     // the staging folder holds the mark and its proof
        bool usersFile;      // a machine-wide run, a standard user's file in the folder
        bool finished;       // the new programs are in the folder afterwards
    } cases[] = {
        {"a proven record, its source a staging folder of ours", kProven, true, false, true},
        {"a record cut while written, with no proof", kUnproven, true, false, false},
        {"a proven record whose source is a user's folder of a staging name", kProven, false, false, false},
        {"no record, a proof of one left by a power cut", kNone, true, false, false},
        {"a proven record in a folder a standard user owns part of", kProven, true, true, false},
        {"a second record begun over one that stayed, which keeps its proof", kSecondOverFirst, true, false, true},
        // Begun for a move from elsewhere: only the record it became counts.
        {"a record handed over to the move from the staging folder, its proof kept", kHandedOver, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetMachineWideRun(c.usersFile);
        ScratchFolder scratch(L"move_record");
        const std::wstring folder = scratch / L"Tirvo浏览器", staging = folder + L".staging",
                           files = staging + L"\\files", record = folder + L"\\" + kMoveRecordName;
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(c.sourceOurs ? MakeLeftoverFolder(staging.c_str(), c.usersFile)
                                 : CreateDirectoryW(staging.c_str(), nullptr) != FALSE);
        ASSERT_TRUE(CreateDirectoryW(files.c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(files + L"\\Tirvo_Browser.exe", "new"));
        ASSERT_TRUE(e2e::WriteFileBytes(files + L"\\setup.exe", "new"));
        // Cut after setup.exe was moved aside, before the new one came in.
        ASSERT_TRUE(CreateDirectoryW((folder + L"\\old1.tmp").c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\old1.tmp\\setup.exe", "old"));
        ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\Tirvo_Browser.exe", "old"));
        if (c.usersFile) {
            ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\users.dll", "the user's"));
            ASSERT_TRUE(e2e::OwnAsStandardUser(folder + L"\\users.dll"));
        }
        MoveRecord move;
        const std::wstring begunFrom = c.record == kHandedOver ? scratch / L"elsewhere\\files" : files;
        if (c.record != kUnproven)
            ASSERT_TRUE(move.Begin(folder.c_str(), begunFrom.c_str(), MoveKind::kPlace, c.usersFile));
        if (c.record == kHandedOver) {
            ASSERT_TRUE(move.HandOver(folder.c_str(), files.c_str(), MoveKind::kPlace));
        }
        if (c.record == kNone) ASSERT_TRUE(DeleteFileW(record.c_str()));
        if (c.record == kSecondOverFirst) {
            MoveRecord second;
            EXPECT_FALSE(second.Begin(folder.c_str(), files.c_str(), MoveKind::kPutBack, c.usersFile));
        }
        if (c.record == kUnproven) {  // in the record's own form, with a token no proof holds
            const std::wstring text = L"0123456789abcdef0123456789abcdef\nplace\n" + files;
            ASSERT_TRUE(e2e::WriteFileBytes(record, std::string(reinterpret_cast<const char*>(text.c_str()),
                                                                text.size() * sizeof(wchar_t))));
        }

        PathBuffer putBackFrom;
        EXPECT_TRUE(FinishInterruptedMove(folder.c_str(), &putBackFrom));
        EXPECT_TRUE(putBackFrom.empty());
        std::string browser, setup;
        e2e::ReadFileBytes(folder + L"\\Tirvo_Browser.exe", browser);
        EXPECT_EQ(c.finished ? "new" : "old", browser);
        EXPECT_EQ(c.finished, e2e::ReadFileBytes(folder + L"\\setup.exe", setup) && setup == "new");
        // A record of ours goes once finished, with its proof; one in a
        // folder a user could have written stays, as does all else there.
        EXPECT_EQ(c.usersFile, Exists(record));
        std::wstring proof;
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            EXPECT_EQ(c.usersFile && root == HKEY_LOCAL_MACHINE,
                      e2e::ReadRegString(root, kLeftoverProofKey, FolderKey(record.c_str()).c_str(), proof));
        move.End();
        DeleteLeftover(staging.c_str(), false);
    }
    SetMachineWideRun(true);
}

// Swaps, at the first step of the finishing, what the test names for the
// user's folder beside it: whoever may rename in the folder above the source
// would, between the source's check and its moves.
struct SourceSwap {
    std::wstring swapped, users;
    bool tried = false, done = false;
} g_swap;

bool SwapSourceAtFirstStep(const wchar_t*, const wchar_t*) {
    if (!g_swap.tried) {
        g_swap.tried = true;
        g_swap.done = MoveFileW(g_swap.swapped.c_str(), (g_swap.swapped + L".aside").c_str()) &&
                          MoveFileW(g_swap.users.c_str(), g_swap.swapped.c_str());
    }
    return true;
}

TEST(MoveRecord, ASourceSwappedAfterItsCheckIsNotMovedFrom) {
    const struct {
        const char* what;
        bool stagingItself;  // the staging folder swapped, else its files folder
    } cases[] = {
        {"the staging folder renamed aside, a user's folder put in its name", true},
        {"its files folder renamed aside, a user's folder put in its name", false},
    };
    SetMachineWideRun(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch(L"move_source_swap");
        const std::wstring folder = scratch / L"Tirvo浏览器", staging = folder + L".staging",
                           files = staging + L"\\files", users = scratch / L"users";
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(MakeLeftoverFolder(staging.c_str(), false));
        ASSERT_TRUE(CreateDirectoryW(files.c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(files + L"\\Tirvo_Browser.exe", "new"));
        ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\Tirvo_Browser.exe", "old"));
        // The user's folder in the form of what it replaces.
        const std::wstring usersFiles = c.stagingItself ? users + L"\\files" : users;
        ASSERT_TRUE(CreateDirectoryW(users.c_str(), nullptr));
        if (c.stagingItself) {
            ASSERT_TRUE(CreateDirectoryW(usersFiles.c_str(), nullptr));
        }
        ASSERT_TRUE(e2e::WriteFileBytes(usersFiles + L"\\Tirvo_Browser.exe", "the user's"));
        MoveRecord move;
        ASSERT_TRUE(move.Begin(folder.c_str(), files.c_str(), MoveKind::kPlace, false));

        g_swap = SourceSwap{c.stagingItself ? staging : files, users};
        g_moveStepSeam = SwapSourceAtFirstStep;
        PathBuffer putBackFrom;
        EXPECT_TRUE(FinishInterruptedMove(folder.c_str(), &putBackFrom));
        g_moveStepSeam = nullptr;
        EXPECT_TRUE(g_swap.tried);
        EXPECT_FALSE(g_swap.done) << "the source was not held from its check to its last move";
        EXPECT_EQ("new", testsupport::ReadBytes(folder + L"\\Tirvo_Browser.exe"));
        EXPECT_EQ("the user's", testsupport::ReadBytes(usersFiles + L"\\Tirvo_Browser.exe"));
        DeleteLeftover(staging.c_str(), false);
    }
    SetMachineWideRun(true);
}

}  // namespace
