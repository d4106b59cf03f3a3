#include "version_order.h"

#include <cstring>

namespace {

constexpr size_t kMaxVersionLength = 64;

// One field: [begin, end) without its leading zeros.
struct Field {
    const char* begin;
    const char* end;
};

// Takes the field at text and moves text past it and its dot. At the end of
// the text the field is empty (counts as 0).
Field NextField(const char*& text) {
    const char* begin = text;
    while (*text && *text != '.') ++text;
    Field field{begin, text};
    if (*text == '.') ++text;
    while (field.begin < field.end && *field.begin == '0') ++field.begin;
    return field;
}

int CompareFields(const Field& a, const Field& b) {
    size_t lengthA = static_cast<size_t>(a.end - a.begin);
    size_t lengthB = static_cast<size_t>(b.end - b.begin);
    // Without leading zeros the longer field is the larger number.
    if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
    int bytes = lengthA ? std::memcmp(a.begin, b.begin, lengthA) : 0;
    return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

}  // namespace

bool IsVersionText(const char* text) {
    if (!text || !*text) return false;
    size_t length = std::strlen(text);
    if (length > kMaxVersionLength) return false;
    bool fieldStarted = false;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            fieldStarted = true;
        } else if (c == '.' && fieldStarted) {
            fieldStarted = false;
        } else {
            return false;
        }
    }
    return fieldStarted;
}

bool CompareVersions(const char* a, const char* b, int& order) {
    if (!IsVersionText(a) || !IsVersionText(b)) return false;
    while (*a || *b) {
        int field = CompareFields(NextField(a), NextField(b));
        if (field != 0) {
            order = field;
            return true;
        }
    }
    order = 0;
    return true;
}

bool IsNewerVersion(const char* offered, const char* installed) {
    int order = 0;
    return CompareVersions(offered, installed, order) && order > 0;
}
