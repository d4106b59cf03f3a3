#pragma once
// Opening a web address or a file with the user's handler for it.

// Opens the address maximised with its default handler, and with
// iexplore.exe when that fails. False for a null or empty address or when
// neither start succeeded.
bool OpenUrl(const wchar_t* address);
