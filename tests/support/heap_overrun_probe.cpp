// Writes three bytes past a heap block on purpose. CTest expects this run to
// fail: it proves that the heap check of the test harness catches overruns.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

TEST(HeapCheckProbe, OverrunIsReported) {
    volatile size_t size = 13;
    char* p = static_cast<char*>(std::malloc(size));
    std::memset(p, 'x', size + 3);
    SUCCEED();
}
