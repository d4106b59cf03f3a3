#pragma once
// The update check shared by the uninstaller (repair and upgrade) and the
// updater: one PUT of "/product_url" to the product web host over HTTPS
// with a verified certificate (the answer's MD5 is what vouches for the
// installer that then gets run), the answer read with every member
// type-checked, the version rule, and the offered address split.
//
// Request body (keys in ascending order, compact, final line feed):
//   {"lang":"<locale code, UTF-8>","product":"Tirvo","sys":"win","sys_type":"32","version":"1.5.1.1"}
// Offer:
//   {"code":"200","data":{"download_url":"http[s]://host[:port]/path/name","version":"x.y.z.w","md5":"<32 hex>"}}
#include <cstddef>
#include <string>

#include "download_address.h"
#include "update_outcome.h"

constexpr size_t kUpdateCheckReplySize = 1048576;

// The answer's members (as sent; nothing converted).
struct UpdateCheckAnswer {
    std::string version;      // "data"."version"
    std::string downloadUrl;  // "data"."download_url"
    std::string md5;          // "data"."md5": 32 hexadecimal digits, either case
};

enum class VersionRule {
    kNewerOnly,   // upgrade and updater: only a version newer than the installed one
    kAnyVersion,  // repair: whatever is offered
};

// The request body for the locale code (column 1 of the language record,
// such as "zh_CN"). False when the code cannot be converted to UTF-8.
bool BuildUpdateCheckBody(const wchar_t* localeCode, std::string& body);

// Reads an answer's first length bytes. kOffered (answer filled) for a JSON
// object whose "code" reads as "200" and whose "data" is an object with the
// string members "version" (a version text), "download_url" (not empty) and
// "md5" (32 hex digits); kNoOffer when "code" reads as anything but "200";
// kBadAnswer for everything else (not JSON, empty, wrong member types).
UpdateOutcome ReadUpdateCheckAnswer(const char* text, long length, UpdateCheckAnswer& answer);

// The whole check, run on the calling thread (it blocks for the exchange).
// kOffered fills answer and address (SplitDownloadUrl of the address);
// otherwise kNoAnswer, kBadAnswer (including an address that does not
// split), kNoOffer, or kNotNewer (rule kNewerOnly and a version not newer
// than the installed "1.5.1.1", compared field by field as numbers).
UpdateOutcome CheckForUpdate(const wchar_t* localeCode, VersionRule rule, UpdateCheckAnswer& answer,
                             DownloadAddress& address);
