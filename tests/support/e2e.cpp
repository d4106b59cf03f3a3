#include "e2e.h"

#include <json/reader.h>
#include <json/writer.h>
#include <wincrypt.h>
#include <tlhelp32.h>
#include <psapi.h>
#include <objbase.h>
#include <shlobj.h>
#include <sddl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace e2e {

namespace {

// Reads a folder path from the environment; unset or empty gives an empty string, and
// "/home/x/build" becomes "Z:\home\x\build".
std::wstring EnvPath(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::wstring();
    // A Windows path already, or a host path that Wine shows under Z:.
    if (value[0] == '/') return UnixToWindowsPath(value);
    return Utf16Of(value);
}

// Decodes base64 by feeding 6 bits per character into an accumulator and emitting a byte whenever
// 8 or more are held; leftover bits at the end are dropped. Example: "TWE=" gives T=19, W=22, E=4,
// which is 010011 010110 000100, giving bytes 0x4D and 0x61 ("Ma") with two zero bits left over.
std::string Base64Decode(const std::string& text) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else continue;  // padding
        // Only the low bits matter, since each byte is taken by shifting down by the remaining bit
        // count and masking to 8 bits.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

// Parse errors are collected but discarded; the caller only learns success or failure.
bool ParseJson(const std::string& text, Json::Value& root) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
}

}  // namespace

// Example: "/tmp/a b" becomes "Z:\tmp\a b"; the input is taken as UTF-8.
std::wstring UnixToWindowsPath(const std::string& unixPath) {
    std::wstring path = L"Z:" + Utf16Of(unixPath);
    for (auto& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

std::wstring BuildDir() { return EnvPath("TIRVO_BUILD_DIR"); }
std::wstring SourceDir() { return EnvPath("TIRVO_SOURCE_DIR"); }
// Joins with a backslash, so BuildDir must be a Windows-form path.
std::wstring ProgramPath(const wchar_t* exeName) { return BuildDir() + L"\\bin\\" + exeName; }

// Waits for the process; a timeout ends it with code 1 and waits up to 10 s more, leaving finished
// false and exitCode as it was. The handle is closed either way, so the caller must not use it
// afterwards.
RunResult WaitAndClose(HANDLE process, DWORD timeoutMs) {
    RunResult result;
    result.started = true;
    if (WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0) {
        result.finished = true;
        GetExitCodeProcess(process, &result.exitCode);
    } else {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 10000);
    }
    CloseHandle(process);
    return result;
}

HANDLE StartProgram(const std::wstring& commandLine, DWORD* pid, const wchar_t* currentDirectory) {
    // CreateProcessW may write into its command line, so it gets a private, null-terminated copy
    // rather than the string's own buffer.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, currentDirectory, &startup,
                        &info))
        return nullptr;
    // The thread handle is not needed and is closed at once; the process handle is the caller's to
    // close.
    CloseHandle(info.hThread);
    if (pid) *pid = info.dwProcessId;
    return info.hProcess;
}

// A program that fails to start gives a RunResult whose startError holds GetLastError; otherwise
// the result comes from WaitAndClose.
RunResult RunProgram(const std::wstring& commandLine, DWORD timeoutMs, const wchar_t* currentDirectory) {
    HANDLE process = StartProgram(commandLine, nullptr, currentDirectory);
    if (!process) {
        RunResult failed;
        failed.startError = GetLastError();
        return failed;
    }
    return WaitAndClose(process, timeoutMs);
}

bool StartedProgram::Start(const std::wstring& commandLine) {
    process = StartProgram(commandLine, &pid);
    return process != nullptr;
}

// Starts the program suspended and keeps its main thread handle so Resume can let it run later,
// giving a test time to act on the process before any of its code runs.
bool StartedProgram::StartSuspended(const std::wstring& commandLine) {
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &info))
        return false;
    process = info.hProcess;
    thread = info.hThread;
    pid = info.dwProcessId;
    return true;
}

// The thread handle is closed whatever ResumeThread did, so a second call returns false.
bool StartedProgram::Resume() {
    if (!thread) return false;
    const bool resumed = ResumeThread(thread) != DWORD(-1);
    CloseHandle(thread);
    thread = nullptr;
    return resumed;
}

// A still-suspended program is resumed first, or it could never end and would always hit the
// timeout. Clearing process afterwards keeps the handle from being closed twice.
RunResult StartedProgram::Finish(DWORD timeoutMs) {
    if (thread) Resume();
    if (!process) return RunResult();
    RunResult run = WaitAndClose(process, timeoutMs);
    process = nullptr;
    return run;
}

// Returns true when nothing was started or the program had already ended on its own, and false
// when it had to be terminated.
bool StartedProgram::EndIfRunning() {
    if (thread) Resume();
    HANDLE left = process;
    process = nullptr;
    return !left || EndAndClose(left);
}

// Polls with a zero wait; a process still running is terminated with code 1 and given up to 10 s
// to go. The result says whether it had ended by itself.
bool EndAndClose(HANDLE process) {
    bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 10000);
    }
    CloseHandle(process);
    return ended;
}

// Splits on '\n' only, so "\r" stays in the lines; a trailing newline adds no empty last line,
// "a\n\nb" gives "a", "" and "b", and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Rereads the file every 50 ms, up to 300 tries (about 15 s), until it holds at least count lines,
// then returns whatever was last read, which may be fewer lines or none if the file never opened.
std::vector<std::string> LoggedLines(const std::wstring& path, size_t count) {
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
        if (ReadFileBytes(path, bytes) && Lines(bytes).size() >= count) break;
        Sleep(50);
    }
    return Lines(bytes);
}

bool ReadFileBytes(const std::wstring& path, std::string& bytes) {
    // The share modes let the file be read while another process still writes it or deletes it.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Cleared only after the open succeeds, so a file that cannot be opened leaves bytes as it
    // was.
    bytes.clear();
    char chunk[65536];
    DWORD read = 0;
    bool ok = true;
    while ((ok = ReadFile(file, chunk, sizeof(chunk), &read, nullptr) != 0) && read > 0) bytes.append(chunk, read);
    CloseHandle(file);
    return ok;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS truncates an existing file; empty bytes skip WriteFile and leave an empty
    // file.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = bytes.empty() ||
              (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size());
    CloseHandle(file);
    return ok;
}

// Writes the same bytes under four program names and stops at the first failed write, possibly
// leaving some written.
bool WriteInstallPrograms(const std::wstring& folder, const std::string& bytes) {
    for (const wchar_t* program : {L"Tirvo_Browser.exe", L"setup.exe", L"uninstall.exe", L"Tirvo_Desktop.exe"})
        if (!WriteFileBytes(folder + L"\\" + program, bytes)) return false;
    return true;
}

bool FileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

unsigned long long FileIdentity(const std::wstring& path) {
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // FILE_FLAG_BACKUP_SEMANTICS lets folders be opened as well as files; any failure gives 0.
    HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info;
    const bool read = GetFileInformationByHandle(handle, &info) != FALSE;
    CloseHandle(handle);
    if (!read) return 0;
    // The 64-bit file index from its high and low halves; two paths with the same nonzero value on
    // one volume are the same file.
    return (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// True only when a descriptor is given and its control flags carry SE_DACL_PROTECTED, meaning its
// DACL does not inherit entries from the parent.
bool MadeProtected(const SECURITY_ATTRIBUTES* security) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    return security && security->lpSecurityDescriptor &&
           GetSecurityDescriptorControl(security->lpSecurityDescriptor, &control, &revision) &&
           (control & SE_DACL_PROTECTED);
}

std::wstring TempFolder() {
    wchar_t temp[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // A length over MAX_PATH means the buffer was too small and 0 means failure; both give an
    // empty path.
    std::wstring path(temp, length <= MAX_PATH ? length : 0);
    // The trailing backslash GetTempPathW returns is dropped so callers can append "\name".
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

std::vector<std::wstring> FindInFolder(const std::wstring& folder, const wchar_t* pattern) {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW entry;
    // Gives full paths in search order, skipping "." and ".."; no match returns an empty list.
    HANDLE search = FindFirstFileW((folder + L"\\" + pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") found.push_back(folder + L"\\" + name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return found;
}

std::vector<std::wstring> ProgramsTempFiles(const std::wstring& folder) {
    std::vector<std::wstring> found;
    for (const wchar_t* pattern : {L"browser*.7z", L"Resource*.zip", L"uninstall*.exe"}) {
        std::vector<std::wstring> more = FindInFolder(folder, pattern);
        found.insert(found.end(), more.begin(), more.end());
    }
    // Temporary folders named "<stem><id>" or "<stem><id>.<n>" are matched by hand, since a
    // wildcard alone would also take other names.
    for (const std::wstring stem : {L"uninstall.", L"update."}) {
        for (const std::wstring& path : FindInFolder(folder, (stem + L"*").c_str())) {
            const std::wstring name = path.substr(folder.size() + 1);
            // "<id>" or, under a fresh name, "<id>.<n>".
            const size_t dot = name.find(L'.', stem.size());
            // Example with stem "update.": "update.123" and "update.123.2" pass if they are
            // folders, while "update.exe" (letters), "update.1.2.3" (a second dot after the first)
            // and "update." (nothing after the stem) do not.
            if (name.size() > stem.size() &&
                name.find_first_not_of(L"0123456789.", stem.size()) == std::wstring::npos &&
                (dot == std::wstring::npos || name.find(L'.', dot + 1) == std::wstring::npos) && FolderExists(path))
                found.push_back(path);
        }
    }
    return found;
}

// Returns the folder for a CSIDL value, or an empty string when the shell cannot give it.
std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return std::wstring();
    return path;
}

// Depth-first, it maps each path relative to root to the file's bytes, "<folder>" for a folder or
// "<unreadable>" for a file that cannot be read. The ordered map lets two snapshots be compared
// with ==.
static void AddToSnapshot(const std::wstring& root, const std::wstring& relative,
                          std::map<std::wstring, std::string>& out) {
    WIN32_FIND_DATAW data;
    std::wstring base = relative.empty() ? root : root + L"\\" + relative;
    HANDLE find = FindFirstFileW((base + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring rel = relative.empty() ? name : relative + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out[rel] = "<folder>";
            AddToSnapshot(root, rel, out);
        } else if (!ReadFileBytes(root + L"\\" + rel, out[rel])) {
            out[rel] = "<unreadable>";
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

std::map<std::wstring, std::string> TreeSnapshot(const std::wstring& root) {
    std::map<std::wstring, std::string> items;
    AddToSnapshot(root, L"", items);
    return items;
}

void RemoveTree(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // Recurses only into real folders; a reparse-point folder is removed itself, leaving its
    // target's contents alone.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = entry.cFileName;
                if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
    }
    // Clearing attributes first lets read-only items be deleted; every failure here is ignored.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) RemoveDirectoryW(path.c_str());
    else DeleteFileW(path.c_str());
}

std::string HostPath(const std::wstring& path) {
    typedef char*(CDECL * UnixFileNameFn)(const wchar_t*);
    // Looked up once in kernel32; outside Wine the function is absent and every call returns an
    // empty string.
    static const UnixFileNameFn unixName = reinterpret_cast<UnixFileNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = unixName ? unixName(path.c_str()) : nullptr;
    if (!name) return std::string();
    std::string host = name;
    // The name comes from the process heap and is released there after being copied.
    HeapFree(GetProcessHeap(), 0, name);
    return host;
}

namespace {

// Linux's lchown32 on i386, called straight from the Windows side: Wine has
// no call of its own that gives a file to another user. The result is 0 or
// a negative error number.
int HostLchown(const char* path, unsigned owner, unsigned group) {
    int result;
    // eax carries the call number in and the result out; ebx, ecx and edx carry the first three
    // arguments, and the memory clobber makes the compiler store any buffers the kernel reads
    // before the call.
    asm volatile("int $0x80" : "=a"(result) : "0"(198), "b"(path), "c"(owner), "d"(group) : "memory");
    return result;
}

// Linux's symlink and unlink on i386, called as lchown32 is.
int HostSymlink(const char* target, const char* link) {
    int result;
    asm volatile("int $0x80" : "=a"(result) : "0"(83), "b"(target), "c"(link) : "memory");
    return result;
}
int HostUnlink(const char* path) {
    int result;
    asm volatile("int $0x80" : "=a"(result) : "0"(10), "b"(path) : "memory");
    return result;
}

// Other Linux calls on i386 the same way: result, or a negative error number.
int HostCall(int number, long a = 0, long b = 0, long c = 0) {
    int result;
    // Unused arguments default to 0 and are passed in their registers anyway; the kernel ignores
    // those a call does not take.
    asm volatile("int $0x80" : "=a"(result) : "0"(number), "b"(a), "c"(b), "d"(c) : "memory");
    return result;
}
// i386 Linux system call numbers used with HostCall.
enum HostCallNumber { kRead = 3, kWrite = 4, kOpen = 5, kClose = 6, kUnlink = 10, kSymlink = 83, kPoll = 168,
                      kFchown = 207,
                      kInotifyAddWatch = 292, kInotifyInit1 = 332 };
// kInDelete is inotify's IN_DELETE bit, reported when a name inside the watched folder is removed.
const int kInDelete = 0x200, kOpenWriteNewOnly = 01 | 0100 | 0200;  // O_WRONLY | O_CREAT | O_EXCL

}  // namespace

// Makes a host symbolic link at link pointing to target's host path; it fails if either path has
// no host form or link already exists.
bool MakeHostLink(const std::wstring& link, const std::wstring& target) {
    const std::string hostLink = HostPath(link), hostTarget = HostPath(target);
    return !hostLink.empty() && !hostTarget.empty() && HostSymlink(hostTarget.c_str(), hostLink.c_str()) == 0;
}

bool RemoveHostLink(const std::wstring& link) {
    const std::string hostLink = HostPath(link);
    const int removed = hostLink.empty() ? -1 : HostUnlink(hostLink.c_str());
    // True when the link was removed or none existed.
    return removed == 0 || removed == -2;  // -ENOENT: none there
}

// Gives path and, for a real folder, everything below it to owner and group 65534, children before
// the folder. lchown changes a link itself, not its target, and reparse-point folders are not
// entered.
bool OwnAsStandardUser(const std::wstring& path) {
    const std::string host = HostPath(path);
    if (host.empty()) return false;
    bool given = true;
    DWORD attributes = GetFileAttributesW(path.c_str());
    if ((attributes != INVALID_FILE_ATTRIBUTES) && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = entry.cFileName;
                // The recursive call comes first so a failure already seen never skips the
                // remaining items; one failure anywhere makes the result false.
                if (name != L"." && name != L"..") given = OwnAsStandardUser(path + L"\\" + name) && given;
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
    }
    return HostLchown(host.c_str(), 65534, 65534) == 0 && given;
}

// Changes only this item, not anything below it.
bool OwnItemAsStandardUser(const std::wstring& path) {
    const std::string host = HostPath(path);
    return !host.empty() && HostLchown(host.c_str(), 65534, 65534) == 0;
}

ScratchFolder::ScratchFolder(const wchar_t* name)
    : path_(TempFolder() + L"\\scratch_" + name + L"_" + std::to_wstring(GetCurrentProcessId())) {
    RemoveTree(path_);
    CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

// Sets name to value and remembers the old value so the destructor can restore it.
EnvironmentGuard::EnvironmentGuard(const wchar_t* name, const std::wstring& value) : name_(name) {
    DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
    if (length > 0) {
        std::wstring old(length, L'\0');
        DWORD got = GetEnvironmentVariableW(name, &old[0], length);
        // When the variable exists, the first call gives its length with the terminator, and a
        // successful read returns one less. Example: "abc" gives length 4 and got 3, so had_ is
        // set and old_ becomes "abc".
        had_ = got < length;  // an empty value gives 0 and is restored as empty
        if (had_) old_.assign(old.c_str(), got);
    }
    SetEnvironmentVariableW(name, value.c_str());
}

// A null value deletes the variable, so one that was unset before is unset again.
EnvironmentGuard::~EnvironmentGuard() { SetEnvironmentVariableW(name_.c_str(), had_ ? old_.c_str() : nullptr); }

bool RegKeyExists(HKEY root, const wchar_t* subKey) {
    HKEY key;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The first call asks only for the size in bytes; one extra character keeps the text terminated
// even if the value's data lacks a terminator. RRF_NOEXPAND keeps REG_EXPAND_SZ text as stored.
bool ReadRegString(HKEY root, const wchar_t* subKey, const wchar_t* name, std::wstring& value) {
    DWORD type = 0, size = 0;
    if (RegGetValueW(root, subKey, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                     &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegGetValueW(root, subKey, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                     &type, &text[0], &size) != ERROR_SUCCESS)
        return false;
    // Drops the terminators RegGetValueW counted in the size.
    text.resize(wcslen(text.c_str()));
    value = text;
    return true;
}

// Only REG_DWORD values are accepted; a value of any other type makes the call fail.
bool ReadRegDword(HKEY root, const wchar_t* subKey, const wchar_t* name, DWORD& value) {
    DWORD size = sizeof(value);
    return RegGetValueW(root, subKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
           ERROR_SUCCESS;
}

static bool WriteRegValue(HKEY root, const wchar_t* subKey, const wchar_t* name, DWORD type, const void* data,
                          DWORD size) {
    HKEY key;
    // Creates the key and any missing parents before writing.
    if (RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool WriteRegString(HKEY root, const wchar_t* subKey, const wchar_t* name, const std::wstring& value) {
    // The size in bytes includes the terminator REG_SZ expects.
    return WriteRegValue(root, subKey, name, REG_SZ, value.c_str(),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

bool WriteRegDword(HKEY root, const wchar_t* subKey, const wchar_t* name, DWORD value) {
    return WriteRegValue(root, subKey, name, REG_DWORD, &value, sizeof(value));
}

const wchar_t kSessionManager[] = L"System\\CurrentControlSet\\Control\\Session Manager";
const wchar_t kRestartOperations[] = L"PendingFileRenameOperations";

// Reads the boot-time rename list as a flat list of alternating source and destination; an empty
// destination marks a deletion.
std::vector<std::wstring> RestartOperations() {
    std::vector<std::wstring> operations;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return operations;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, kRestartOperations, nullptr, nullptr, nullptr, &bytes) == ERROR_SUCCESS) {
        // Two extra zero characters keep the text terminated even if the stored data lacks its
        // final terminators.
        std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 2, L'\0');
        if (RegQueryValueExW(key, kRestartOperations, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()),
                             &bytes) == ERROR_SUCCESS) {
            // An empty new name is an empty string: the pairs, not the first
            // empty string, say where the list ends.
            size_t count = bytes / sizeof(wchar_t);
            // An empty string at an even position ends the list; at an odd position it is a
            // destination and is kept. Example: "a\0\0b\0c\0\0" gives a, "", b, c and then stops,
            // meaning pairs (a,"") and (b,c).
            for (size_t at = 0; at < count && (operations.size() % 2 || text[at]);) {
                operations.emplace_back(&text[at]);
                at += operations.back().size() + 1;
            }
            // A list cut off after a source gets an empty destination so the result is always
            // whole pairs.
            if (operations.size() % 2) operations.emplace_back();
        }
    }
    RegCloseKey(key);
    return operations;
}

bool SetRestartOperations(const std::vector<std::wstring>& operations) {
    // An empty list removes the value instead of writing an empty one.
    if (operations.empty()) return DeleteRegValue(HKEY_LOCAL_MACHINE, kSessionManager, kRestartOperations);
    std::wstring text;
    // Each entry gets its terminator and the whole list an extra one, the REG_MULTI_SZ layout
    // RestartOperations reads back.
    for (const std::wstring& operation : operations) text += operation + L'\0';
    text += L'\0';
    return WriteRegValue(HKEY_LOCAL_MACHINE, kSessionManager, kRestartOperations, REG_MULTI_SZ, text.data(),
                         static_cast<DWORD>(text.size() * sizeof(wchar_t)));
}

// Returns the sources of pairs with an empty destination, the files set to be deleted at restart.
std::vector<std::wstring> RestartDeletions() {
    std::vector<std::wstring> paths;
    std::vector<std::wstring> operations = RestartOperations();
    for (size_t i = 0; i + 1 < operations.size(); i += 2) {
        if (!operations[i + 1].empty()) continue;
        std::wstring path = operations[i];
        if (path.compare(0, 4, L"\\??\\") == 0) path.erase(0, 4);
        paths.push_back(path);
    }
    return paths;
}

bool DeleteRegValue(HKEY root, const wchar_t* subKey, const wchar_t* name) {
    HKEY key;
    // A missing key or value counts as success, since the value is gone either way.
    if (RegOpenKeyExW(root, subKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return true;
    LONG rc = RegDeleteValueW(key, name);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

bool DeleteRegTree(HKEY root, const wchar_t* subKey) {
    LONG rc = RegDeleteTreeW(root, subKey);
    if (rc == ERROR_SUCCESS) rc = RegDeleteKeyW(root, subKey);
    // Success when the calls worked, the key was not found, or it no longer exists afterwards.
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND || !RegKeyExists(root, subKey);
}

int ServicePort() { return TIRVO_TEST_SERVICE_PORT; }
// The download server listens on the port right after the service port.
int DownloadPort() { return TIRVO_TEST_SERVICE_PORT + 1; }
std::wstring ServiceStateDir() { return BuildDir() + L"\\test-service"; }

// Plain http on the download port; a missing leading slash is added, so "f.7z" and "/f.7z" give
// the same URL.
std::wstring DownloadUrl(const std::string& path) {
    std::string slash = !path.empty() && path[0] == '/' ? "" : "/";
    return L"http://localhost:" + std::to_wstring(DownloadPort()) + Utf16Of(slash + path);
}

std::wstring SecureDownloadUrl(const std::string& path) {
    std::string slash = !path.empty() && path[0] == '/' ? "" : "/";
    return L"https://localhost:" + std::to_wstring(ServicePort()) + Utf16Of(slash + path);
}

// Builds {"json":{"code":"200","data":{download_url, md5, version}}}, with the code as a string.
Json::Value UpdateOfferAnswer(const std::string& version, const std::string& downloadUrl, const std::string& md5) {
    Json::Value answer(Json::objectValue);
    Json::Value& json = answer["json"];
    json["code"] = "200";
    json["data"]["download_url"] = downloadUrl;
    json["data"]["md5"] = md5;
    json["data"]["version"] = version;
    return answer;
}

// Header names compare without case and the first match wins; a missing header gives an empty
// string, which HasHeader tells apart from an empty value.
std::string ServiceRequest::Header(const char* name) const {
    for (const auto& header : headers)
        if (_stricmp(header.first.c_str(), name) == 0) return header.second;
    return std::string();
}

bool ServiceRequest::HasHeader(const char* name) const {
    for (const auto& header : headers)
        if (_stricmp(header.first.c_str(), name) == 0) return true;
    return false;
}

bool ServiceRequest::BodyJson(Json::Value& root) const { return ParseJson(body, root); }

bool SetScenario(const std::string& scenarioJson) {
    // Written aside and moved in, so the service never reads half a file.
    std::wstring target = ServiceStateDir() + L"\\scenario.json";
    std::wstring temporary = target + L".new";
    // MoveFileExW replaces the old file by renaming, so a reader sees either the old scenario or
    // the new one.
    return WriteFileBytes(temporary, scenarioJson) &&
           MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool SetScenario(const Json::Value& scenario) {
    Json::StreamWriterBuilder builder;
    // No indentation keeps the scenario compact, and emitUTF8 writes non-ASCII text as raw UTF-8
    // rather than escapes.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return SetScenario(Json::writeString(builder, scenario));
}

bool ClearRequestLog() { return WriteFileBytes(ServiceStateDir() + L"\\requests.jsonl", std::string()); }

// An empty scenario plus an empty request log; the log is left alone if the scenario cannot be
// written.
bool ResetService() { return SetScenario(std::string("{}")) && ClearRequestLog(); }

// Reads the service log, one JSON object per line, in order. Lines that do not parse or are not
// objects are skipped, missing or mistyped fields take defaults, and an unreadable log gives an
// empty list.
std::vector<ServiceRequest> ReadRequestLog() {
    std::vector<ServiceRequest> requests;
    std::string text;
    if (!ReadFileBytes(ServiceStateDir() + L"\\requests.jsonl", text)) return requests;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) break;  // a line still being written
        Json::Value line;
        if (ParseJson(text.substr(start, end - start), line) && line.isObject()) {
            ServiceRequest request;
            request.seq = line["seq"].isInt() ? line["seq"].asInt() : 0;
            request.server = line["server"].isString() ? line["server"].asString() : "";
            request.verb = line["verb"].isString() ? line["verb"].asString() : "";
            request.path = line["path"].isString() ? line["path"].asString() : "";
            // The body is stored as base64 in the log so any bytes survive; it is decoded here.
            request.body = line["body_b64"].isString() ? Base64Decode(line["body_b64"].asString()) : "";
            const Json::Value& headers = line["headers"];
            if (headers.isArray())
                for (const auto& pair : headers)
                    if (pair.isArray() && pair.size() == 2 && pair[0].isString() && pair[1].isString())
                        request.headers.emplace_back(pair[0].asString(), pair[1].asString());
            requests.push_back(request);
        }
        start = end + 1;
    }
    return requests;
}

// Exact, case-sensitive match on verb and path, in log order.
std::vector<ServiceRequest> RequestsTo(const char* verb, const char* path) {
    std::vector<ServiceRequest> matching;
    for (auto& request : ReadRequestLog())
        if (request.verb == verb && request.path == path) matching.push_back(request);
    return matching;
}

// Names may use '/' to place files in subfolders under files\; the parents are made first, and a
// failure to make them shows up as a failed write.
bool PutDownloadFile(const std::string& name, const std::string& bytes) {
    std::wstring path = ServiceStateDir() + L"\\files\\" + Utf16Of(name);
    for (auto& c : path)
        if (c == L'/') c = L'\\';
    size_t folder = path.rfind(L'\\');
    SHCreateDirectoryExW(nullptr, path.substr(0, folder).c_str(), nullptr);
    return WriteFileBytes(path, bytes);
}

std::vector<DWORD> ProcessesBelow(const std::wstring& folder) {
    std::vector<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof(entry);
    // The trailing backslash keeps a sibling such as "C:\app2" from matching folder "C:\app".
    std::wstring prefix = folder + L"\\";
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
        // Processes that cannot be opened are skipped; paths compare without case and are cut at
        // MAX_PATH.
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID);
        if (!process) continue;
        wchar_t path[MAX_PATH] = {};
        if (GetModuleFileNameExW(process, nullptr, path, MAX_PATH) &&
            _wcsnicmp(path, prefix.c_str(), prefix.size()) == 0)
            found.push_back(entry.th32ProcessID);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return found;
}

// Gives each program under folder up to 20 s to end, then terminates it and waits up to 5 s more.
// The result is false if any had to be ended; processes that cannot be opened are skipped.
bool AwaitProgramsBelow(const std::wstring& folder) {
    bool allEnded = true;
    for (DWORD pid : ProcessesBelow(folder)) {
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
        if (!process) continue;
        if (WaitForSingleObject(process, 20000) != WAIT_OBJECT_0) {
            allEnded = false;
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 5000);
        }
        CloseHandle(process);
    }
    return allEnded;
}

bool ReadShortcut(const std::wstring& file, ShortcutFields& out) {
    bool ok = false;
    // Only a successful initialisation is paired with an uninitialisation.
    if (FAILED(CoInitialize(nullptr))) return false;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* persist = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
            // ok becomes true once the file loads, even if some fields cannot be read; fields that
            // fail keep whatever out already held.
            if (SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
                wchar_t text[MAX_PATH] = {};
                // SLGP_RAWPATH gives the target as stored, without expanding environment
                // variables.
                if (SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH))) out.path = text;
                text[0] = 0;
                if (SUCCEEDED(link->GetDescription(text, MAX_PATH))) out.description = text;
                text[0] = 0;
                if (SUCCEEDED(link->GetIconLocation(text, MAX_PATH, &out.iconIndex))) out.icon = text;
                text[0] = 0;
                if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH))) out.folder = text;
                ok = true;
            }
            persist->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return ok;
}

// Hashes with the CryptoAPI using a verify-only context, which needs no key container. The result
// is 32 lowercase hex characters for the 16-byte digest, or empty if any step fails.
std::string SystemMd5Hex(const std::string& bytes) {
    std::string hex;
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return hex;
    if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
        BYTE digest[16];
        DWORD length = sizeof(digest);
        if (CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0) &&
            CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0)) {
            char two[3];
            for (DWORD i = 0; i < length; ++i) {
                std::snprintf(two, sizeof(two), "%02x", digest[i]);
                hex += two;
            }
        }
        CryptDestroyHash(hash);
    }
    CryptReleaseContext(provider, 0);
    return hex;
}

std::string ExpectedRequestToken(const std::string& fileNameUtf8, const std::string& publicKey) {
    // The token is the MD5 hex of three parts joined: the MD5 hex of the file name, the public
    // key, and the MD5 hex of a fixed string.
    return SystemMd5Hex(SystemMd5Hex(fileNameUtf8) + publicKey + SystemMd5Hex("Quillmarz+846-"));
}

std::wstring Utf16Of(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    // The first call gives the length, the second converts; empty input or a failed conversion
    // gives an empty string.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
    return wide;
}

std::string Utf8Of(const std::wstring& text) {
    if (text.empty()) return std::string();
    // Same two-pass conversion in the other direction, with the same empty result on failure.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   nullptr);
    if (size <= 0) return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::string MachineWideSecurityText() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    wchar_t* text = nullptr;
    std::string out;
    // The descriptor is parsed from its text and turned back into text with owner and DACL only,
    // so the result is in the canonical form Windows writes and can be compared with text read
    // from a real folder.
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)", SDDL_REVISION_1, &descriptor, nullptr) &&
        ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr))
        out = Utf8Of(text);
    // Both buffers come from LocalAlloc inside the conversion calls and are released here whether
    // or not the second call worked.
    if (text) LocalFree(text);
    if (descriptor) LocalFree(descriptor);
    return out;
}

RemakeAtDeletion::RemakeAtDeletion(const std::wstring& folder, const std::wstring& name, const std::string& bytes)
    : folder_(HostPath(folder)), name_(Utf8Of(name)), bytes_(bytes) {
    // A folder without a host path leaves the object unarmed, with no watch and no thread.
    if (folder_.empty()) return;
    watch_ = HostCall(kInotifyInit1, 0);
    // Watches only deletions in the folder; on any failure the descriptor is closed and watch_ is
    // left at -1, so no thread starts.
    if (watch_ < 0 || HostCall(kInotifyAddWatch, watch_, long(folder_.c_str()), kInDelete) < 0) {
        if (watch_ >= 0) HostCall(kClose, watch_);
        watch_ = -1;
        return;
    }
    thread_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
}

// Made stops and joins the thread first, so the descriptor is closed only after the thread can no
// longer read it.
RemakeAtDeletion::~RemakeAtDeletion() {
    Made();
    if (watch_ >= 0) HostCall(kClose, watch_);
}

// Asks the thread to stop and waits for it, then reports whether the file was made; later calls
// just return the same answer.
bool RemakeAtDeletion::Made() {
    InterlockedExchange(&stop_, 1);
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return made_ != 0;
}

DWORD WINAPI RemakeAtDeletion::Watch(void* context) {
    RemakeAtDeletion& self = *static_cast<RemakeAtDeletion*>(context);
    const std::string path = self.folder_ + "/" + self.name_;
    // Laid out like pollfd: an int descriptor and two shorts.
    struct { int fd; short events, revents; } watched = {self.watch_, 1 /* POLLIN */, 0};
    alignas(4) char events[4096];
    while (!self.stop_) {
        // The 20 ms timeout lets the loop see stop_ that often; timeouts and errors just go round
        // again.
        if (HostCall(kPoll, long(&watched), 1, 20) <= 0) continue;
        const int got = HostCall(kRead, self.watch_, long(events), sizeof(events));
        for (int at = 0; at + 16 <= got;) {
            // struct inotify_event: wd, mask, cookie, len, then the name.
            const unsigned mask = *reinterpret_cast<const unsigned*>(events + at + 4);
            const unsigned length = *reinterpret_cast<const unsigned*>(events + at + 12);
            const char* name = events + at + 16;
            // Each event is 16 header bytes plus its name field of length bytes, which is
            // null-padded so the name reads as a C string.
            at += 16 + int(length);
            if (!(mask & kInDelete) || self.name_ != name) continue;
            // O_EXCL fails if the name already exists again, in which case later events are still
            // watched.
            const int file = HostCall(kOpen, long(path.c_str()), kOpenWriteNewOnly, 0644);
            if (file < 0) continue;
            HostCall(kWrite, file, long(self.bytes_.data()), long(self.bytes_.size()));
            // The recreated file gets contents bytes_ and owner and group 65534, and the thread
            // ends after the first one made.
            HostCall(kFchown, file, 65534, 65534);
            HostCall(kClose, file);
            InterlockedExchange(&self.made_, 1);
            return 0;
        }
    }
    return 0;
}

// Writes "planted" at folder\name. Without remade it is handed to owner 65534; with remade, a
// watch is armed to recreate it with "the user's" the moment it is deleted.
bool PlantUsersFile(const std::wstring& folder, const std::wstring& name, bool remade,
                    std::unique_ptr<RemakeAtDeletion>& remake) {
    const std::wstring path = folder + L"\\" + name;
    if (!WriteFileBytes(path, "planted")) return false;
    if (!remade) return OwnAsStandardUser(path);
    remake.reset(new RemakeAtDeletion(folder, name, "the user's"));
    return remake->Armed();
}

std::string UntouchedPlant(std::unique_ptr<RemakeAtDeletion>& remake) {
    // The content the plant should hold if left alone: "the user's" when the watch recreated it,
    // else "planted". Made stops the watch first.
    return remake && remake->Made() ? "the user's" : "planted";
}

}  // namespace e2e
