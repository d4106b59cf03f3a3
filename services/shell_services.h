#pragma once
// Opening a web address or a file with the user's handler for it.
#include "fixed_string.h"

// Opens the address maximised with its default handler, and with Internet
// Explorer (FallbackBrowserPath) when that fails. False for a null or empty
// address, when neither start succeeded, or when the fallback is not there.
bool OpenUrl(const wchar_t* address);

// Internet Explorer in its own folder under Program Files, when a plain file
// (no folder, no link) is there. Never started by its bare name: the shell
// would look in the current folder first, the temporary folder, where any
// user may put a program of that name. False when it is not there.
bool FallbackBrowserPath(PathBuffer& out);
