#pragma once
// The files of an install kept aside while its uninstaller runs, and put
// back when the install that replaced it fails. The kept tree holds hard
// links (a copy where a link is refused): the uninstaller deletes names, and
// the data stays behind the kept ones. Both walk the trees link-safe
// (tree_walk.h): a link is neither kept nor put back into, and what it
// points to is never touched.
#include <windows.h>

// One file kept: to becomes a hard link to from (a copy where a link is
// refused). False when neither could be made.
bool KeepFile(const wchar_t* from, const wchar_t* to);

// to becomes a tree of links to (or copies of) the files below from; at the
// top (topLevel), holding folders are left out. False when something could
// not be kept.
bool KeepTree(const wchar_t* from, const wchar_t* to, bool topLevel);

// Makes to what kept holds: what was added since is removed, each kept file
// takes its place back (a file still there that cannot be removed, held
// open since, is the earlier one: it was never replaced). to, when made
// again, is made with security (null: inherited). True when every kept file
// is in its place.
bool PutBackTree(const wchar_t* kept, const wchar_t* to, bool topLevel, SECURITY_ATTRIBUTES* security);
