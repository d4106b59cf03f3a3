#pragma once
// A wide string in a fixed buffer (the system keeps paths in 260-character
// buffers). Every write is bounded: assign and append refuse text that would
// not fit and leave the content as it was, so a path is never cut silently.
#include <cstddef>
#include <cwchar>

template <size_t N>
class FixedWString {
public:
    static constexpr size_t kCapacity = N - 1;  // characters, without the zero

    FixedWString() { buf_[0] = L'\0'; }
    explicit FixedWString(const wchar_t* text) { buf_[0] = L'\0'; assign(text); }

    bool assign(const wchar_t* text) { return assign(text, text ? wcslen(text) : 0); }
    bool assign(const wchar_t* text, size_t count) {
        if (count > kCapacity) return false;
        if (count) wmemmove(buf_, text, count);
        len_ = count;
        buf_[len_] = L'\0';
        return true;
    }
    bool append(const wchar_t* text) { return append(text, text ? wcslen(text) : 0); }
    bool append(const wchar_t* text, size_t count) {
        if (count > kCapacity - len_) return false;
        if (count) wmemmove(buf_ + len_, text, count);
        len_ += count;
        buf_[len_] = L'\0';
        return true;
    }
    bool append(wchar_t ch) { return append(&ch, 1); }

    // Appends one path part: a backslash is put between only when the text
    // does not already end in one. Fails whole when the result would not fit.
    bool appendPath(const wchar_t* part) {
        size_t partLen = part ? wcslen(part) : 0;
        bool needSep = len_ > 0 && buf_[len_ - 1] != L'\\';
        if (partLen + (needSep ? 1 : 0) > kCapacity - len_) return false;
        if (needSep) append(L'\\');
        return append(part, partLen);
    }

    // Shortens the text to count characters (no effect when already shorter).
    void truncate(size_t count) {
        if (count < len_) { len_ = count; buf_[len_] = L'\0'; }
    }
    void clear() { truncate(0); }
    // Re-reads the length after the buffer was filled by a system call.
    void syncLength() { buf_[kCapacity] = L'\0'; len_ = wcslen(buf_); }

    const wchar_t* c_str() const { return buf_; }
    wchar_t* data() { return buf_; }
    size_t size() const { return len_; }
    bool empty() const { return len_ == 0; }
    static constexpr size_t capacity() { return kCapacity; }
    wchar_t back() const { return len_ ? buf_[len_ - 1] : L'\0'; }

private:
    wchar_t buf_[N];
    size_t len_ = 0;
};

// The system's path buffer: 259 characters and the terminating zero.
using PathBuffer = FixedWString<260>;
