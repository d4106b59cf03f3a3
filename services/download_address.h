#pragma once
// Where an offered installer comes from and where it goes: the offer's
// "download_url" split into scheme, host, port and path, and the file name
// it is saved under in the temporary folder.
//
// The address is the service's text, so nothing in it is trusted: only
// "http" and "https" are fetched, the host is a plain name or address, and
// the file name (the path's last part) must be a plain file name, so the
// download can only ever land directly in the temporary folder.
#include <cstddef>
#include <string>

#include "fixed_string.h"

// File names longer than this are refused.
constexpr size_t kMaxDownloadFileName = 128;

struct DownloadAddress {
    bool secure = false;    // "https": fetched with a verified certificate
    std::wstring host;
    int port = 0;           // from the address, else 80 (http) or 443 (https)
    std::wstring path;      // from the "/" after the host; the query is kept, the fragment dropped
    std::wstring fileName;  // the path's last part before any query: a plain file name
};

// Splits url ("http[s]://host[:port]/path/name", UTF-8). False (out
// untouched) for another scheme, a missing or odd host (user names,
// bracketed addresses and blanks are refused), a port outside 1-65535, a
// missing path, or a last path part that is not a plain file name.
bool SplitDownloadUrl(const char* url, DownloadAddress& out);

// True for a name that names a file directly in a folder: 1 to
// kMaxDownloadFileName characters, no folder separator, drive or stream
// colon, "..", wildcard or control character, no trailing dot or blank, and
// no device name (CON, NUL, COM1...).
bool IsPlainFileName(const wchar_t* name);

// The temporary folder joined with the address's file name. False when the
// name is not plain, the temporary folder is unknown or the path would not
// fit.
bool GetDownloadTargetPath(const DownloadAddress& address, PathBuffer& out);
