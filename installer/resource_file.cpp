#include "resource_file.h"

#include <cstdlib>

#include "debug_log.h"
#include "fixed_string.h"

namespace {

const DWORD kChunk = DWORD(1) << 20;

// Where the bytes at rva lie in the module's file: false when they are not
// all in one section's raw data.
bool FileOffsetOf(HMODULE module, DWORD rva, DWORD size, DWORD& offset) {
    const BYTE* base = reinterpret_cast<const BYTE*>(module);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return false;
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        DWORD start = section->VirtualAddress;
        if (rva < start || rva - start >= section->SizeOfRawData) continue;
        if (size > section->SizeOfRawData - (rva - start)) return false;
        offset = section->PointerToRawData + (rva - start);
        return true;
    }
    return false;
}

// Copies size bytes from offset of the module's file into out.
bool CopyFromModuleFile(HMODULE module, DWORD offset, DWORD size, HANDLE out) {
    PathBuffer own;
    DWORD len = GetModuleFileNameW(module, own.data(), DWORD(PathBuffer::capacity() + 1));
    if (len == 0 || len > PathBuffer::capacity()) return false;
    own.syncLength();
    HANDLE in = CreateFileW(own.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    char* buffer = static_cast<char*>(std::malloc(kChunk));
    LARGE_INTEGER at;
    at.QuadPart = offset;
    bool ok = buffer && SetFilePointerEx(in, at, nullptr, FILE_BEGIN);
    while (ok && size > 0) {
        DWORD want = size < kChunk ? size : kChunk, got = 0, written = 0;
        ok = ReadFile(in, buffer, want, &got, nullptr) && got == want &&
             WriteFile(out, buffer, want, &written, nullptr) && written == want;
        size -= want;
    }
    std::free(buffer);
    CloseHandle(in);
    return ok;
}

}  // namespace

bool WriteResourceToFile(HMODULE module, const wchar_t* type, WORD id, HANDLE out) {
    if (!module) module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    DWORD size = resource ? SizeofResource(module, resource) : 0;
    if (!bytes || out == INVALID_HANDLE_VALUE || !out) return false;
    LARGE_INTEGER zero = {};
    if (!SetFilePointerEx(out, zero, nullptr, FILE_BEGIN)) return false;
    // A module loaded as a data file (handle with its low bits set) has no
    // image layout to map back to the file.
    bool image = (reinterpret_cast<ULONG_PTR>(module) & 3) == 0;
    DWORD rva = DWORD(static_cast<const BYTE*>(bytes) - reinterpret_cast<const BYTE*>(module));
    DWORD offset = 0;
    bool ok = image && FileOffsetOf(module, rva, size, offset) && CopyFromModuleFile(module, offset, size, out);
    if (!ok) {
        // From the image after all: start the file again.
        DWORD written = 0;
        ok = SetFilePointerEx(out, zero, nullptr, FILE_BEGIN) && WriteFile(out, bytes, size, &written, nullptr) &&
             written == size;
    }
    // Whatever the file held before goes.
    return ok && SetEndOfFile(out);
}
