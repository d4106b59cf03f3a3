#pragma once
// The order of version texts such as "1.5.1.1": fields of decimal digits
// separated by dots, compared as numbers field by field, so "1.10.0.0" is
// newer than "1.5.1.1". A missing field counts as 0 ("1.6" equals "1.6.0.0").
// Leading zeros do not count and fields of any length compare correctly.

// True when text is a version: 1 to 64 characters, digits and dots, no empty
// field (no leading, trailing or doubled dot).
bool IsVersionText(const char* text);

// Writes -1, 0 or 1 to order as a is older than, the same as or newer than b.
// False (order untouched) when either is not a version.
bool CompareVersions(const char* a, const char* b, int& order);

// True only when offered is a version newer than installed.
bool IsNewerVersion(const char* offered, const char* installed);
