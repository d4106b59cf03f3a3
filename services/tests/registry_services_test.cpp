/*
 * Tests reading and writing string values, creating keys, and the errors left by failures, on a
 * key under HKEY_CURRENT_USER and on machine keys. The fixture deletes the test key's tree before
 * and after each test, so every test starts without it. RawValue and SetRaw go straight to the
 * registry API to see and plant exact bytes, apart from the services under test. Key creation is
 * watched by swapping g_createRegistryKey for RecordKeyMaking, which records its arguments and
 * then makes the key.
 */
#include "registry_services.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <string>

namespace {
// Opened under HKEY_CURRENT_USER by the fixture's helpers.
const wchar_t kKey[] = L"Software\\TirvoServiceTests\\Registry";

// What the last key made through the seam was given: its path, and whether
// any security descriptor came with it.
std::wstring g_madePath;
// Set true before each watched call, so only a call through the seam without a descriptor clears
// it.
bool g_madeWithDescriptor = false;

// Same signature as RegCreateKeyExW; records and forwards, so the key is really made.
LONG WINAPI RecordKeyMaking(HKEY root, LPCWSTR path, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                            LPSECURITY_ATTRIBUTES security, PHKEY key, LPDWORD disposition) {
    // A null path is recorded as empty.
    g_madePath = path ? path : L"";
    g_madeWithDescriptor = security && security->lpSecurityDescriptor;
    return RegCreateKeyExW(root, path, reserved, keyClass, options, access, security, key, disposition);
}

class RegistryServices : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }

    static std::wstring RawValue(HKEY root, const wchar_t* name, DWORD* type = nullptr, DWORD* bytes = nullptr) {
        wchar_t data[1024] = {};
        // One character short of the buffer, 2046 of 2048 bytes, so a full read stays
        // zero-terminated.
        DWORD size = sizeof data - sizeof(wchar_t);
        DWORD valueType = 0;
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return L"<missing>";
        LONG rc = RegQueryValueExW(key, name, nullptr, &valueType, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS) return L"<missing>";
        if (type) *type = valueType;
        if (bytes) *bytes = size;
        // Built from the byte count, so a stored terminating zero remains as a trailing zero
        // character.
        return std::wstring(data, size / sizeof(wchar_t));
    }
    static void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
        HKEY key = nullptr;
        // ASSERT in a void helper leaves only the helper, not the calling test.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
        RegCloseKey(key);
    }
};
}  // namespace

TEST_F(RegistryServices, WritesWithoutTheZeroAndReadsBack) {
    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, kKey));
    ASSERT_TRUE(Set_StringRegistryValue(HKEY_CURRENT_USER, kKey, L"UILanguage", L"abc"));
    // The writer counts the characters only (6 bytes); the registry itself
    // adds the terminating zero when the text in memory has one after it,
    // as Windows NT does, so 6 or 8 bytes are stored.
    DWORD type = 0, bytes = 0;
    std::wstring raw = RawValue(HKEY_CURRENT_USER, L"UILanguage", &type, &bytes);
    EXPECT_EQ(raw.substr(0, 3), L"abc");
    // Three characters are 6 bytes; 8 means a zero was stored after them.
    EXPECT_TRUE(bytes == 6 || (bytes == 8 && raw[3] == L'\0')) << bytes;
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

    PathBuffer value;
    ASSERT_TRUE(Get_StringRegistryValue(HKEY_CURRENT_USER, kKey, L"UILanguage", value));
    EXPECT_STREQ(value.c_str(), L"abc");
    // The read value's length excludes the zero.
    EXPECT_EQ(value.size(), 3u);

    ASSERT_TRUE(Set_StringRegistryValue(HKEY_CURRENT_USER, kKey, L"UILanguage", L"中文简体"));
    ASSERT_TRUE(Get_StringRegistryValue(HKEY_CURRENT_USER, kKey, L"UILanguage", value));
    EXPECT_STREQ(value.c_str(), L"中文简体");
}

TEST_F(RegistryServices, ReadsUpTo259CharactersWholeAndRefusesLonger) {
    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, kKey));
    struct Case { size_t chars; bool storedWithZero; bool readable; };
    const Case cases[] = {
        {259, false, true}, {259, true, true}, {131, false, true}, {0, false, true}, {0, true, true},
        {260, false, false}, {260, true, false}, {400, true, false},
    };
    for (const Case& c : cases) {
        std::wstring text(c.chars, L'q');
        if (c.chars) text.back() = L'z';
        // A character after the counted data keeps the registry from
        // adding a zero of its own.
        std::wstring stored = text + (c.storedWithZero ? std::wstring(1, L'\0') : std::wstring()) + L"#";
        // The count leaves out the '#': 259 characters with a zero store (259 + 1) × 2 = 520
        // bytes.
        SetRaw(L"Value", REG_SZ, stored.c_str(), static_cast<DWORD>((stored.size() - 1) * sizeof(wchar_t)));
        DWORD bytes = 0;
        RawValue(HKEY_CURRENT_USER, L"Value", nullptr, &bytes);
        // Confirms the registry stored exactly the counted bytes and added no zero.
        ASSERT_EQ(bytes, (stored.size() - 1) * sizeof(wchar_t)) << c.chars;
        // Starts non-empty, so a refused read is seen to clear it.
        PathBuffer value(L"stale");
        EXPECT_EQ(Get_StringRegistryValue(HKEY_CURRENT_USER, kKey, L"Value", value), c.readable)
            << c.chars << (c.storedWithZero ? " with zero" : " without zero");
        if (c.readable) {
            EXPECT_EQ(std::wstring(value.c_str()), text) << c.chars;
        } else {
            // A refused long value leaves ERROR_MORE_DATA.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA)) << c.chars;
            EXPECT_TRUE(value.empty());
        }
    }
}

TEST_F(RegistryServices, ARawBufferIsBoundedByItsCharacterCount) {
    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, kKey));
    ASSERT_TRUE(Set_StringRegistryValue(HKEY_CURRENT_USER, kKey, L"Value", L"abcdefgh"));
    // Guard characters after the buffer must survive every read.
    wchar_t buffer[12];
    wmemset(buffer, L'#', 12);
    // Eight characters leave no room for the zero after "abcdefgh", so the read fails and the slot
    // after the count stays unwritten.
    EXPECT_FALSE(Get_StringRegistryValue(HKEY_CURRENT_USER, kKey, L"Value", buffer, 8));
    EXPECT_EQ(buffer[8], L'#');
    // Nine fits the text and its zero, and the tenth slot stays untouched.
    EXPECT_TRUE(Get_StringRegistryValue(HKEY_CURRENT_USER, kKey, L"Value", buffer, 9));
    EXPECT_STREQ(buffer, L"abcdefgh");
    EXPECT_EQ(buffer[9], L'#');
    EXPECT_FALSE(Get_StringRegistryValue(HKEY_CURRENT_USER, kKey, L"Value", buffer, 0));
    // A zero size or null buffer is refused.
    EXPECT_FALSE(Get_StringRegistryValue(HKEY_CURRENT_USER, kKey, L"Value", nullptr, 9));
}

TEST_F(RegistryServices, FailuresLeaveTheRegistryErrorAsLastError) {
    PathBuffer value;
    EXPECT_FALSE(Get_StringRegistryValue(HKEY_CURRENT_USER, kKey, L"Value", value));
    // The key does not exist yet, so the error is the missing key's.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The writer does not create the key.
    EXPECT_FALSE(Set_StringRegistryValue(HKEY_CURRENT_USER, kKey, L"Value", L"x"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, kKey));
    // A second creation opens the existing key and still succeeds.
    EXPECT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, kKey));  // opening an existing key
    EXPECT_FALSE(Get_StringRegistryValue(HKEY_CURRENT_USER, kKey, L"Missing", value));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    const DWORD number = 7;
    SetRaw(L"Number", REG_DWORD, &number, sizeof number);
    EXPECT_FALSE(Get_StringRegistryValue(HKEY_CURRENT_USER, kKey, L"Number", value));
    // A REG_DWORD is refused as the wrong type.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATATYPE));
}

// Wine keeps no access list given to a key (it shows the parent's), so what
// a key is made with is seen through the seam.
TEST_F(RegistryServices, KeysTakeTheSecurityOfTheirPlace) {
    struct Case {
        const char* fault;
        HKEY root;
        const wchar_t* path;
    } cases[] = {
        {"a user's key every user could write (an administrator's loaded hive)", HKEY_CURRENT_USER, kKey},
        {"a machine key every user could write", HKEY_LOCAL_MACHINE, L"SOFTWARE\\TirvoServiceTests\\Secured"},
    };
    // Restored after the loop; the checks inside use EXPECT, so the restore always runs.
    auto* const kept = g_createRegistryKey;
    g_createRegistryKey = RecordKeyMaking;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        g_madePath.clear();
        g_madeWithDescriptor = true;
        EXPECT_TRUE(CreateRegistryKey(c.root, c.path));
        EXPECT_EQ(std::wstring(c.path), g_madePath) << "not made through the seam";
        EXPECT_FALSE(g_madeWithDescriptor) << "made with a descriptor of its own, not its parent's";
        RegDeleteTreeW(c.root, c.path);
    }
    g_createRegistryKey = kept;
    // Removes the parent the machine case left; this call removes only a key without subkeys.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\TirvoServiceTests");
}

// (Wine keeps no access list of its own on registry keys, so what the key
// grants cannot be read back here.)
TEST_F(RegistryServices, CreatesMachineKeys) {
    const wchar_t machineKey[] = L"SOFTWARE\\TirvoServiceTests\\Machine";
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, machineKey);
    ASSERT_TRUE(CreateRegistryKey(HKEY_LOCAL_MACHINE, machineKey));
    // Non-ASCII text round-trips through a machine key.
    ASSERT_TRUE(Set_StringRegistryValue(HKEY_LOCAL_MACHINE, machineKey, L"DisplayName", L"Tirvo浏览器"));
    PathBuffer value;
    ASSERT_TRUE(Get_StringRegistryValue(HKEY_LOCAL_MACHINE, machineKey, L"DisplayName", value));
    EXPECT_STREQ(value.c_str(), L"Tirvo浏览器");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, machineKey);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\TirvoServiceTests");
}
