#pragma once
// Builds zip archives for the tests with minizip's writer.
#include <windows.h>

#include <string>
#include <vector>

namespace zipfix {

struct Entry {
    std::string name;            // as stored (ANSI bytes)
    std::string data;
    bool deflate = false;
    unsigned long externalAttr = 0;
    unsigned int madeByHost = 0;  // 0 = FAT, 3 = Unix
    unsigned long dosDate = 0x5A8C6B2D;  // 2025-04-12 13:25:26
    std::string localExtra;
};

// The archive's bytes; empty on failure.
std::string Build(const std::vector<Entry>& entries);
// "UT" extended timestamp block: flags and the times that follow.
std::string UtBlock(unsigned char flags, const std::vector<unsigned int>& times, int claimedSize = -1);
std::wstring ScratchDir(const wchar_t* name);  // fresh empty folder under %TEMP%
bool WriteBytes(const std::wstring& path, const std::string& bytes);
bool ReadBytes(const std::wstring& path, std::string* bytes);
unsigned long long UnixToFileTime(unsigned int seconds);
unsigned long long FileTimeValue(const FILETIME& ft);
std::string Pattern(size_t size, unsigned int seed);  // bytes that deflate somewhat

}  // namespace zipfix
