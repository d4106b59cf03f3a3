// Test entry point shared by every test executable. After the tests ran it
// walks every heap of the process: with the heap checks that the test Wine
// prefix switches on, damage (a write past a block's end) is reported here
// even when no test noticed it.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdio>

static bool AllHeapsValid() {
    HANDLE heaps[64];
    DWORD count = GetProcessHeaps(64, heaps);
    if (count > 64) count = 64;
    bool ok = true;
    for (DWORD i = 0; i < count; ++i) {
        if (!HeapValidate(heaps[i], 0, nullptr)) {
            std::fprintf(stderr, "heap %p is damaged\n", heaps[i]);
            ok = false;
        }
    }
    return ok;
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    if (!AllHeapsValid()) rc = rc ? rc : 98;
    return rc;
}
