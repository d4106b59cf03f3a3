/*
 * Turns kept registry keys into a flat byte format and reads them back. The bytes open with a text
 * header. Each key follows as a root number (2 for HKEY_LOCAL_MACHINE, 1 otherwise), its path, its
 * security bytes, a value count and each value's name, type and data. An all-ones end marker
 * closes the list. Numbers take four bytes, least significant first; texts are a count of UTF-16
 * units, then two bytes per unit.
 */
#include "kept_keys.h"

#include <cstdint>

#include "product_identity.h"

namespace {

const char kHeader[] = "TirvoKeptKeys1\n";
// After the last key: a file cut short is told from a whole one.
const uint32_t kEnd = 0xFFFFFFFFu;
// Registry names are at most 16383 characters; a value's data, a key's
// access list and the number of values are bounded as well, so that a
// damaged length cannot ask for more than the file could hold anyway.
const uint32_t kLongestName = 16383;
const uint32_t kLargestData = 1u << 20;
const uint32_t kMostValues = 1u << 16;

// Maps a read path back to the product's own constant, so KeptKey.path points at a static string
// that outlives the file's bytes. Any other path gives null, and the key is rejected.
const wchar_t* KnownKeyPath(const std::wstring& path) {
    if (path == kBrowserUninstallKey) return kBrowserUninstallKey;
    if (path == kProductKey) return kProductKey;
    for (const wchar_t* key : kBrowserKeys)
        if (path == key) return key;
    return nullptr;
}

// Four bytes, least significant first: 258 becomes 02 01 00 00.
void PutNumber(std::string& out, uint32_t number) {
    for (int shift = 0; shift < 32; shift += 8) out += char((number >> shift) & 0xFF);
}

void PutBytes(std::string& out, const void* bytes, size_t count) {
    PutNumber(out, uint32_t(count));
    out.append(static_cast<const char*>(bytes), count);
}

void PutText(std::string& out, const std::wstring& text) {
    PutNumber(out, uint32_t(text.size()));
    for (wchar_t c : text) {
        out += char(c & 0xFF);
        out += char((c >> 8) & 0xFF);
    }
}

// Reads the file's bytes front to back; every read is checked against what is left.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    bool Skip(const char* expected, size_t count) {
        // Checking what is left before reading keeps a short file from being read past its end.
        // at_ only advances after such a check, so it never passes the size and the subtraction
        // cannot wrap.
        if (bytes_.size() - at_ < count || bytes_.compare(at_, count, expected, count) != 0) return false;
        at_ += count;
        return true;
    }
    bool Number(uint32_t& number) {
        if (bytes_.size() - at_ < 4) return false;
        number = 0;
        for (int i = 0; i < 4; ++i) number |= uint32_t(uint8_t(bytes_[at_ + i])) << (8 * i);
        at_ += 4;
        return true;
    }
    bool Bytes(std::vector<BYTE>& out, uint32_t largest) {
        uint32_t count = 0;
        if (!Number(count) || count > largest || bytes_.size() - at_ < count) return false;
        out.assign(bytes_.begin() + at_, bytes_.begin() + at_ + count);
        at_ += count;
        return true;
    }
    bool Text(std::wstring& out) {
        uint32_t count = 0;
        // Halving what is left counts only whole two-byte units, so a lone trailing byte is never
        // read as half a character.
        if (!Number(count) || count > kLongestName || (bytes_.size() - at_) / 2 < count) return false;
        out.resize(count);
        for (uint32_t i = 0; i < count; ++i, at_ += 2)
            out[i] = wchar_t(uint8_t(bytes_[at_]) | (uint8_t(bytes_[at_ + 1]) << 8));
        return true;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    const std::string& bytes_;
    size_t at_ = 0;
};

bool ReadKey(Reader& reader, uint32_t root, KeptKey& key) {
    std::wstring path;
    uint32_t count = 0;
    if ((root != 1 && root != 2) || !reader.Text(path) || !reader.Bytes(key.security, kLargestData) ||
        !reader.Number(count) || count > kMostValues)
        return false;
    key.root = root == 1 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    key.path = KnownKeyPath(path);
    if (!key.path) return false;
    for (uint32_t i = 0; i < count; ++i) {
        KeptValue value;
        uint32_t type = 0;
        if (!reader.Text(value.name) || !reader.Number(type) || !reader.Bytes(value.data, kLargestData))
            return false;
        value.type = type;
        key.values.push_back(std::move(value));
    }
    return true;
}

}  // namespace

std::string KeptKeysBytes(const std::vector<KeptKey>& keys) {
    std::string out(kHeader);
    for (const KeptKey& key : keys) {
        PutNumber(out, key.root == HKEY_LOCAL_MACHINE ? 2 : 1);
        PutText(out, key.path);
        PutBytes(out, key.security.data(), key.security.size());
        PutNumber(out, uint32_t(key.values.size()));
        for (const KeptValue& value : key.values) {
            PutText(out, value.name);
            PutNumber(out, value.type);
            PutBytes(out, value.data.data(), value.data.size());
        }
    }
    PutNumber(out, kEnd);
    return out;
}

bool ReadKeptKeys(const std::string& bytes, std::vector<KeptKey>& keys) {
    Reader reader(bytes);
    if (!reader.Skip(kHeader, sizeof kHeader - 1)) return false;
    for (;;) {
        uint32_t root = 0;
        if (!reader.Number(root)) return false;
        // The end marker counts only when nothing follows it; trailing bytes fail the read. Roots
        // 1 and 2 can never be mistaken for it.
        if (root == kEnd) return reader.AtEnd();
        KeptKey key{nullptr, nullptr, {}, {}};
        // A key that fails part way is not added, so keys ends with only the whole keys read
        // before it, after whatever it already held.
        if (!ReadKey(reader, root, key)) return false;
        keys.push_back(std::move(key));
    }
}
