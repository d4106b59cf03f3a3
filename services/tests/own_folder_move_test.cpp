// A start of a program of the install finishes a move cut in its own folder,
// and says when it did not even look: its caller then clears nothing.
#include "own_folder_move.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "fixed_string.h"
#include "install_lock.h"

namespace {

TEST(FinishMoveInOwnFolder, SaysWhenItDidNotLook) {
    PathBuffer own;
    ASSERT_NE(0u, GetModuleFileNameW(nullptr, own.data(), DWORD(PathBuffer::capacity() + 1)));
    own.syncLength();
    std::wstring folder = own.c_str();
    folder.erase(folder.rfind(L'\\'));
    struct Case {
        const char* what;
        bool heldElsewhere;  // an install under way holds the folder's lock
        OwnFolderMove found;
    } cases[] = {
        {"nothing cut, the lock free", false, OwnFolderMove::kFinished},
        {"the lock held by an install", true, OwnFolderMove::kNotTried},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> taken{-1};
        std::atomic<bool> done{false};
        std::thread holder;
        if (c.heldElsewhere) {
            holder = std::thread([&] {
                InstallLock lock(folder.c_str());
                taken = lock.Take(5000) ? 1 : 0;
                while (!done) Sleep(5);
            });
            while (taken < 0) Sleep(5);
            ASSERT_EQ(1, int(taken));
        }
        PathBuffer told;
        EXPECT_EQ(c.found, FinishMoveInOwnFolder(told));
        done = true;
        if (holder.joinable()) holder.join();
    }
}

}  // namespace
