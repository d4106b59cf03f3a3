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
    HANDLE out = CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, out);
    SetFilePointer(out, 0, nullptr, FILE_END);  // written from the start wherever the handle stood
    EXPECT_TRUE(WriteResourceToFile(nullptr, L"zip", 200, out));
    CloseHandle(out);
    std::string expected, got;
    ASSERT_TRUE(e2e::ReadFileBytes(e2e::SourceDir() + L"\\installer\\tests\\make_test_archives.py", expected));
    ASSERT_TRUE(e2e::ReadFileBytes(copy, got));
    EXPECT_TRUE(expected == got);

    out = CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, out);
    EXPECT_FALSE(WriteResourceToFile(nullptr, L"zip", 201, out));
    CloseHandle(out);
    ASSERT_TRUE(e2e::ReadFileBytes(copy, got));
    EXPECT_TRUE(expected == got) << "a missing resource wrote something";
}

}  // namespace
