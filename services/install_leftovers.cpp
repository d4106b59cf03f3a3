#include "install_leftovers.h"

#include <ntsecapi.h>
#include <sddl.h>

#include <cwchar>
#include <string>
#include <vector>

#include "browser_places.h"
#include "our_install.h"
#include "debug_log.h"
#include "file_services.h"
#include "folder_security.h"
#include "folder_spelling.h"
#include "holding_folder.h"
#include "move_record.h"
#include "owner_trust.h"
#include "product_identity.h"
#include "registry_services.h"
#include "restart_deletion.h"
#include "tree_walk.h"

const wchar_t* g_proofMutexName = L"TirvoLeftoverProofs";
void (*g_leftoverJudged)(const wchar_t* path) = nullptr;

namespace {

// ---- the proof of making ----
// A mark alone proves nothing: under C:\ProgramData every user may make a
// folder of a leftover's name and a mark in it. The mark holds a random
// token, and a value named after the folder holds the same token where only
// the installing account writes: HKEY_LOCAL_MACHINE for a machine-wide
// install, that account's HKEY_CURRENT_USER for a per-user one. For a
// machine-wide install the mark and the key are made readable to
// administrators and the system alone: a token anyone could read, anyone
// could copy into a folder planted where one of ours was.

const DWORD kTokenBytes = 16;
const size_t kTokenLength = 2 * kTokenBytes;
const wchar_t kAdministratorsOnlyFile[] = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)";
const wchar_t kAdministratorsOnlyKey[] = L"D:P(A;OICI;KA;;;SY)(A;OICI;KA;;;BA)";

// Made once per leftover, by the system's generator.
bool MakeToken(std::string& token) {
    BYTE bytes[kTokenBytes];
    if (!RtlGenRandom(bytes, kTokenBytes)) return false;
    const char digits[] = "0123456789abcdef";
    token.clear();
    for (BYTE b : bytes) {
        token += digits[b >> 4];
        token += digits[b & 15];
    }
    return true;
}

// The mutex a wait ran out on, while none has had it since: whoever holds it
// that long may squat it, and a run makes a score of proofs.
std::wstring g_squattedMutex;

// Installs into different folders run at once: one must not delete the
// proof key as empty while another writes its value into it. A bounded
// wait, and only once a run: a mutex someone else holds or squats delays,
// and never stops, the programs.
class ProofKeyGuard {
public:
    ProofKeyGuard() : mutex_(CreateMutexW(nullptr, FALSE, g_proofMutexName)) {
        const bool squatted = g_squattedMutex == g_proofMutexName;
        const DWORD waited = mutex_ ? WaitForSingleObject(mutex_, squatted ? 0 : 5000) : WAIT_FAILED;
        owned_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        if (owned_) g_squattedMutex.clear();
        if (waited == WAIT_TIMEOUT) g_squattedMutex = g_proofMutexName;
    }
    ~ProofKeyGuard() {
        if (owned_) ReleaseMutex(mutex_);
        if (mutex_) CloseHandle(mutex_);
    }
    ProofKeyGuard(const ProofKeyGuard&) = delete;
    ProofKeyGuard& operator=(const ProofKeyGuard&) = delete;

private:
    HANDLE mutex_;
    bool owned_ = false;
};

bool WriteProof(bool everyUser, const std::wstring& name, const std::string& token) {
    HKEY root = everyUser ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    EveryUserSecurity security(everyUser, kAdministratorsOnlyKey);
    ProofKeyGuard guard;
    HKEY key;
    if (!security.ok() || g_createRegistryKey(root, kLeftoverProofKey, 0, nullptr, 0, KEY_SET_VALUE,
                                              security.attributes(), &key, nullptr) != ERROR_SUCCESS)
        return false;
    std::wstring text(token.begin(), token.end());
    LONG set = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              DWORD((text.size() + 1) * sizeof(wchar_t)));
    // The system writes the registry out only now and then: a power cut
    // could keep the folder and its mark and lose the proof, and a kept
    // install, the only copy of the earlier browser, would never be put back.
    if (set == ERROR_SUCCESS) set = g_flushRegistryKey(key);
    RegCloseKey(key);
    return set == ERROR_SUCCESS;
}

// The token the value named name under root holds; empty when there is none.
std::string ProofIn(HKEY root, const std::wstring& name) {
    HKEY key;
    if (RegOpenKeyExW(root, kLeftoverProofKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::string();
    wchar_t text[kTokenLength + 1] = {};
    DWORD type = 0, size = sizeof(text);
    LONG read = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || type != REG_SZ || size != sizeof(text) || text[kTokenLength]) return std::string();
    return std::string(text, text + kTokenLength);
}

// The token in the mark at path; empty when it holds none.
std::string MarkToken(const wchar_t* mark) {
    HANDLE file = CreateFileW(mark, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    char bytes[kTokenLength + 1];
    DWORD got = 0;
    bool read = ReadFile(file, bytes, sizeof(bytes), &got, nullptr) && got == kTokenLength;
    CloseHandle(file);
    return read ? std::string(bytes, kTokenLength) : std::string();
}

// The proof of the leftover at path goes with it, and the key once it holds
// none. The administrators' value is out of reach of a per-user run: what
// it cannot delete stays for a machine-wide run.
void ForgetProof(const wchar_t* path) {
    std::wstring name = FolderKey(path);
    if (name.empty()) return;
    ProofKeyGuard guard;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY key;
        if (RegOpenKeyExW(root, kLeftoverProofKey, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            continue;
        RegDeleteValueW(key, name.c_str());
        DWORD keys = 1, values = 1;
        bool empty = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr,
                                      nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                     keys == 0 && values == 0;
        RegCloseKey(key);
        if (empty) RegDeleteKeyW(root, kLeftoverProofKey);
    }
}

// True when path holds no mark: its proof, if any, is of a folder gone.
bool HasNoMark(const wchar_t* path) {
    PathBuffer mark;
    return JoinPath(path, kLeftoverMarkName, mark) && !PathExists(mark.c_str());
}

// ".<number>" after the first name of a numbered series.
bool AppendNumber(PathBuffer& name, int number) {
    return number == 1 || (name.append(L'.') && name.append(wchar_t(L'0' + number)));
}

// Clears what of ours lies beside folder; the caller knows folder is (or was,
// until a removal took it) an install of ours.
// judged: the folder judged an install of ours and held meanwhile; null for
// one that a removal has just taken (its holding folders are judged apart).
bool ClearLeftoversBeside(const wchar_t* folder, bool markWhatStays, bool interruptedToo,
                          const JudgedInstall* judged) {
    InstallLock lock(folder);
    if (!lock.Take(0)) return false;
    // A move cut halfway is finished from its source, with what it moved
    // aside: both stay until it is (FinishInterruptedMove).
    PathBuffer record;
    if (!JoinPath(folder, kMoveRecordName, record) || PathExists(record.c_str())) return false;
    bool cleared = true;
    for (int number = 1; number <= kKeptInstallNames; ++number) {
        PathBuffer kept;
        if (KeptInstallName(folder, number, kept)) RemoveEmptyFolder(kept.c_str());
        if (KeptInstallName(folder, number, kept) && HasNoMark(kept.c_str())) ForgetProof(kept.c_str());
        if (KeptInstallName(folder, number, kept) && IsLeftoverOfOurs(kept.c_str()) &&
            (interruptedToo || !IsInterruptedKeptInstall(kept.c_str())) &&
            !DeleteLeftover(kept.c_str(), markWhatStays))
            cleared = false;
    }
    // An install that did not end by its own road (ended from outside) left
    // the folder it unpacked into.
    for (int number = 1; LastPartIs(folder, BrowserFolderName()) && number <= kStagingFolderNames; ++number) {
        PathBuffer staging;
        if (StagingFolderName(folder, number, staging)) RemoveEmptyFolder(staging.c_str());
        if (StagingFolderName(folder, number, staging) && HasNoMark(staging.c_str())) ForgetProof(staging.c_str());
        if (StagingFolderName(folder, number, staging) && IsLeftoverOfOurs(staging.c_str()) &&
            !DeleteLeftover(staging.c_str(), markWhatStays))
            cleared = false;
    }
    if (judged) {
        RemoveHoldingFolders(*judged, markWhatStays);
    } else {
        RemoveHoldingFolders(folder, markWhatStays);
    }
    return cleared;
}

// The folder before a numbered suffix (".earlier", ".staging.2", ...) that
// ends path, compared as the file system does; false when path does not end
// in it.
bool FolderBeforeSuffix(const PathBuffer& path, const wchar_t* suffix, int number, PathBuffer& folder) {
    PathBuffer tail;
    if (!tail.assign(suffix) || !AppendNumber(tail, number) || path.size() <= tail.size()) return false;
    size_t head = path.size() - tail.size();
    return SameFolder(path.c_str() + head, tail.c_str()) && folder.assign(path.c_str(), head);
}

}  // namespace

bool KeptInstallName(const wchar_t* folder, int number, PathBuffer& out) {
    PathBuffer name;
    if (number < 1 || number > kKeptInstallNames || !NormaliseFolder(folder, name) ||
        !LastPartIs(name.c_str(), BrowserFolderName()) || !name.append(L".earlier") || !AppendNumber(name, number))
        return false;
    return out.assign(name.c_str());
}

bool FreeKeptInstallName(const wchar_t* folder, PathBuffer& out) {
    for (int number = 1; number <= kKeptInstallNames; ++number) {
        PathBuffer name;
        if (KeptInstallName(folder, number, name) && !PathExists(name.c_str())) return out.assign(name.c_str());
    }
    return false;
}

bool StagingFolderName(const wchar_t* folder, int number, PathBuffer& out) {
    PathBuffer path;
    if (number < 1 || number > kStagingFolderNames || !NormaliseFolder(folder, path)) return false;
    // A drive's root has nothing beside it on the same volume.
    bool driveRoot = path.size() <= 3 && path.c_str()[1] == L':';
    bool named = driveRoot ? path.appendPath(L"~tirvo.staging") : path.append(L".staging");
    return named && AppendNumber(path, number) && out.assign(path.c_str());
}

bool StagingFolderFor(const wchar_t* folder, PathBuffer& out) { return StagingFolderName(folder, 1, out); }

bool MakeLeftoverFolder(const wchar_t* path, bool everyUser, HeldItem* hold) {
    PathBuffer mark;
    std::string token;
    if (!JoinPath(path, kLeftoverMarkName, mark) || !MakeToken(token) || !CreateInstallFolder(path, everyUser))
        return false;
    // The proof before the mark: a run ended in between leaves an empty
    // folder, which goes (RemoveEmptyFolder), and a value its clearing forgets.
    EveryUserSecurity security(everyUser, kAdministratorsOnlyFile);
    std::wstring name = FolderKey(path);
    HANDLE file = INVALID_HANDLE_VALUE;
    if (security.ok() && !name.empty() && WriteProof(everyUser, name, token))
        file = CreateFileW(mark.c_str(), GENERIC_WRITE, 0, security.attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        bool ok = WriteFile(file, token.data(), DWORD(token.size()), &written, nullptr) && written == token.size();
        CloseHandle(file);
        // Held from here on, and only once it is known to be the folder made:
        // the mark alone inside it, with this very token.
        TreeItemKind kind = TreeItemKind::kLink;
        std::vector<std::wstring> names;
        if (ok && hold &&
            (!hold->Open(path, kind) || kind != TreeItemKind::kFolder || !ListFolderItems(path, names) ||
             names.size() != 1 || MarkToken(mark.c_str()) != token)) {
            DebugLog(L"[Tirvo]: %s is not the folder just made\n", path);
            hold->Close();
            ForgetProof(path);  // the proof is of ours, whatever is there now
            return false;
        }
        if (ok) return true;
        DeleteFileW(mark.c_str());
    }
    RemoveDirectoryW(path);
    ForgetProof(path);
    return false;
}

bool WriteProofOfMaking(const wchar_t* path, bool everyUser, std::string& token) {
    std::wstring name = FolderKey(path);
    if (name.empty() || !MakeToken(token)) return false;
    if (WriteProof(everyUser, name, token)) return true;
    ForgetProof(path);
    return false;
}

bool HasProofOfMaking(const wchar_t* path, const std::string& token) {
    std::wstring name = FolderKey(path);
    return token.size() == kTokenLength && !name.empty() &&
           (ProofIn(HKEY_LOCAL_MACHINE, name) == token ||
            (!IsMachineWideRun() && ProofIn(HKEY_CURRENT_USER, name) == token));
}

void ForgetProofOfMaking(const wchar_t* path) { ForgetProof(path); }

bool IsLeftoverOfOurs(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    PathBuffer mark;
    if (!JoinPath(path, kLeftoverMarkName, mark) || !IsFile(mark.c_str())) return false;
    std::string token = MarkToken(mark.c_str());
    // A proof read by someone it was not kept from is a user's folder all the
    // same: only a folder nobody but administrators own is taken back.
    if (!token.empty() && HasProofOfMaking(path, token) && AreOwnersTrusted(path, nullptr, 0))
        return true;
    DebugLog(L"[Tirvo]: %s is marked, but no install of ours made it: left as it is\n", path);
    return false;
}

void RemoveEmptyFolder(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) || IsLeftoverOfOurs(path))
        return;
    // A run ended while writing the token into the mark it had just made
    // leaves that mark alone, short of a token: nothing is lost with it either.
    // The folder is held meanwhile, so the mark deleted is the one inside it,
    // never one a link put in its place leads to.
    PathBuffer mark;
    std::vector<std::wstring> names;
    WIN32_FILE_ATTRIBUTE_DATA data;
    HeldItem held;
    TreeItemKind kind = TreeItemKind::kLink;
    if (held.Open(path, kind) && kind == TreeItemKind::kFolder && JoinPath(path, kLeftoverMarkName, mark) &&
        ListFolderItems(path, names) && names.size() == 1 && SameFolder(names[0].c_str(), kLeftoverMarkName) &&
        GetFileAttributesExW(mark.c_str(), GetFileExInfoStandard, &data) &&
        !(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        data.nFileSizeHigh == 0 && data.nFileSizeLow < kTokenLength)
        DeleteFileW(mark.c_str());
    held.Close();
    // The system removes only an empty folder (a link, as a link): nothing of
    // anyone's is lost.
    RemoveDirectoryW(path);
}

bool IsInterruptedKeptInstall(const wchar_t* path) {
    PathBuffer keys;
    return IsLeftoverOfOurs(path) && JoinPath(path, kKeptKeysFileName, keys) && IsFile(keys.c_str());
}

namespace {

// The leftover held, judged ours: emptied while held, its mark last, then
// the folder itself through the hold. What cannot go yet is marked while the
// folder is still the one held.
bool DeleteJudgedLeftover(HeldItem& held, bool markWhatStays) {
    PathBuffer path;
    if (!path.assign(held.path())) return false;
    if (g_leftoverJudged) g_leftoverJudged(path.c_str());
    if (DeleteHeldTree(held, kLeftoverMarkName)) {
        // Marks an earlier try left on it would otherwise delete whatever
        // takes its name before the next restart.
        ForgetRestartDeletionsIn(path.c_str());
        ForgetProof(path.c_str());
        return true;
    }
    if (markWhatStays && held.handle() != INVALID_HANDLE_VALUE) MarkTreeForDeletionAtRestart(path.c_str());
    return false;
}

}  // namespace

bool DeleteLeftover(const wchar_t* path, bool markWhatStays, LeftoverOrigin origin) {
    if (!PathExists(path)) {
        ForgetProof(path);
        return true;
    }
    // Held first: the folder judged is the one deleted, whoever can rename
    // what is beside it.
    HeldItem held;
    TreeItemKind kind = TreeItemKind::kLink;
    if (!held.Open(path, kind) || kind != TreeItemKind::kFolder || !IsLeftoverOfOurs(path)) return false;
    if (origin == LeftoverOrigin::kFound && !IsTreeAndAboveOwnedByTrusted(path)) {
        DebugLog(L"[Tirvo]: %s holds a user's item: left as it is\n", path);
        return false;
    }
    return DeleteJudgedLeftover(held, markWhatStays);
}

bool DeleteLeftover(HeldItem& made, bool markWhatStays) {
    return made.handle() != INVALID_HANDLE_VALUE && IsLeftoverOfOurs(made.path()) &&
           DeleteJudgedLeftover(made, markWhatStays);
}

bool IsLeftoverName(const wchar_t* path) {
    PathBuffer spelled, folder;
    if (!NormaliseFolder(path, spelled)) return false;
    if (FolderOfPath(spelled.c_str(), folder) && LastPartIs(folder.c_str(), BrowserFolderName()) &&
        IsHoldingFolderName(spelled.c_str() + folder.size() + 1))
        return true;
    const struct {
        const wchar_t* suffix;
        int names;
    } series[] = {{L".earlier", kKeptInstallNames}, {L".staging", kStagingFolderNames}};
    for (const auto& leftovers : series)
        for (int number = 1; number <= leftovers.names; ++number)
            if (FolderBeforeSuffix(spelled, leftovers.suffix, number, folder) &&
                LastPartIs(folder.c_str(), BrowserFolderName()))
                return true;
    return false;
}

bool HasLeftoverNames(const wchar_t* folder) {
    for (int number = 1; number <= kKeptInstallNames || number <= kStagingFolderNames; ++number) {
        PathBuffer kept, staging;
        if ((KeptInstallName(folder, number, kept) && PathExists(kept.c_str())) ||
            (StagingFolderName(folder, number, staging) && PathExists(staging.c_str())))
            return true;
    }
    return HasHoldingFolderNames(folder);
}

bool ClearInstallLeftovers(const wchar_t* folder, bool markWhatStays) {
    {
        // An install under way makes its leftovers' proofs before them.
        InstallLock lock(folder);
        if (!lock.Take(0)) return false;
        if (!HasLeftoverNames(folder)) {
            // Proofs of leftovers gone with a run ended before it forgot them.
            for (int number = 1; number <= kKeptInstallNames || number <= kStagingFolderNames; ++number) {
                PathBuffer kept, staging;
                if (KeptInstallName(folder, number, kept)) ForgetProof(kept.c_str());
                if (StagingFolderName(folder, number, staging)) ForgetProof(staging.c_str());
            }
            return true;
        }
    }
    JudgedInstall install;
    return install.Judge(folder) && ClearLeftoversBeside(install.path(), markWhatStays, false, &install);
}

bool ClearEveryLeftover(const wchar_t* folder, bool markWhatStays) {
    return ClearLeftoversBeside(folder, markWhatStays, true, nullptr);
}

bool ClearEveryLeftover(const JudgedInstall& install, bool markWhatStays) {
    return install.IsOurs() ? ClearLeftoversBeside(install.path(), markWhatStays, true, &install)
                            : ClearEveryLeftover(install.path(), markWhatStays);
}
