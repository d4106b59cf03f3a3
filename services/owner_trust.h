#pragma once
// Whose folders and files a machine-wide run (an administrator's or the
// system's) may take as the product's. Any user may make a folder under
// C:\ProgramData or a typed folder's parent, and whoever owns an item can
// always change it again: an item this run did not make itself is trusted
// only when its owner is the Administrators group, the system,
// TrustedInstaller or an administrator's account (the running one
// included). Anything else, and an owner that cannot be read, is a user's.
// The owner is read through the handle of the item checked (a tree walk's
// hold), never again by its name, and before the item is secured, which
// makes the Administrators group its owner. A per-user run trusts what it
// finds as before: its user owns all of it anyway.
#include <windows.h>

// Whether this run is machine-wide: read from the process's own token
// (CheckUserIsAdmin) at first use unless set before; each program asks at
// its start. One setting for every check and every program's choice that
// depends on it (the leftovers' proofs too).
bool IsMachineWideRun();
// Sets it for the whole process: the per-user road's tests (the test user is
// an administrator).
void SetMachineWideRun(bool machineWide);

// True for an owner a machine-wide run trusts (see above); false for null.
bool IsTrustedOwner(PSID owner);

// The owner of the item open as handle (READ_CONTROL) is trusted: always on
// a per-user run; false when it cannot be read.
bool IsHeldItemOwnerTrusted(HANDLE handle);

// The folder at path (a real folder, never through a link) and each of the
// items named directly inside it, every one held while its owner is read,
// are trusted. False when any of them is missing or a link, or its owner is
// not trusted; the diagnostics name it. Always true on a per-user run.
bool AreOwnersTrusted(const wchar_t* folder, const wchar_t* const* names, size_t count);

// Every item of the tree at root, walked as tree_walk.h walks (held, never
// through a link), has a trusted owner. A link inside is trusted only where
// the system opens the link itself and its owner is trusted (under Wine it
// opens the target: never). False when anything could not be opened or
// listed; the diagnostics name the first item not trusted. Always true on a
// per-user run.
bool IsTreeOwnedByTrusted(const wchar_t* root);

// Every folder above path, from its drive's root (or its share) down to its
// parent, is a real folder (no link) with a trusted owner, each read through
// its hold while the ones above it are held: whoever owns a folder above an
// install can rename the install aside and put their own in its place. Their
// access lists are not judged. False when path names no full path or a folder
// above it cannot be opened; the diagnostics name it. Always true on a
// per-user run.
bool AreFoldersAboveOwnedByTrusted(const wchar_t* path);

// The owner rule for a folder a machine-wide run acts on as a whole (an
// install, a leftover beside one, an earlier desktop helper's folder):
// AreFoldersAboveOwnedByTrusted and IsTreeOwnedByTrusted, the second a walk
// of the whole tree on each call. Always true on a per-user run.
bool IsTreeAndAboveOwnedByTrusted(const wchar_t* root);
