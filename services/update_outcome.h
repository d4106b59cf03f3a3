#pragma once
// How an update check or an update download ended. The uninstaller's repair
// and upgrade and the updater tell these apart: each failure has its own text
// in their windows, and only kOffered (check) or kDownloaded (download) lets
// them go on.
enum class UpdateOutcome {
    kOffered,         // check: an installer is offered and its address, name and digest are usable
    kDownloaded,      // download: the file is written whole and its MD5 matches the offer's
    kNoAnswer,        // the check could not be sent or came back empty
    kBadAnswer,       // not JSON, a member of the wrong type, or an offer that cannot be used
                      // (no version, address, plain file name or 32-digit MD5)
    kNoOffer,         // an answer whose "code" is not "200": nothing is offered
    kNotNewer,        // the offered version is the installed one or older
    kDownloadFailed,  // no connection, an HTTP status other than 200, a broken or short body,
                      // or the time allowed for the whole download ran out
    kCancelled,       // the caller's cancel flag was set
    kDigestMismatch,  // the bytes written do not have the offered MD5
    kDiskFull,        // the disk ran out of room while writing
    kFileFailed,      // the target file could not be created, written or read back
};
