// Copying a resource of the running program into a file: byte for byte, read
// from the program's file rather than through its mapped image.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "e2e.h"
#include "resource_file.h"

namespace {

TEST(ResourceFile, CopiesTheResourceByteForByteAndRefusesAMissingOne) {
    e2e::ScratchFolder scratch{L"tirvo_resource_test"};
    std::wstring copy = scratch / L"copy.bin";
    ASSERT_TRUE(e2e::WriteFileBytes(copy, std::string(100000, 'x')));  // longer than the resource: replaced whole
    ASSERT_TRUE(WriteResourceToFile(nullptr, L"zip", 200, copy.c_str()));
    std::string expected, got;
    ASSERT_TRUE(e2e::ReadFileBytes(e2e::SourceDir() + L"\\installer\\tests\\make_test_archives.py", expected));
    ASSERT_TRUE(e2e::ReadFileBytes(copy, got));
    EXPECT_TRUE(expected == got);

    EXPECT_FALSE(WriteResourceToFile(nullptr, L"zip", 201, (scratch / L"none.bin").c_str()));
    EXPECT_FALSE(e2e::FileExists(scratch / L"none.bin"));
}

}  // namespace
