#pragma once
// What the security seam builds of the programs (the installer's, the
// desktop helper's) share: Wine keeps no security given to a folder or a
// registry key, so these builds write what they give each to the file that
// TIRVO_SECURITY_SEAM_LOG names, one line each: kind<TAB>path<TAB>descriptor
// (in the system's text form, "-" for none). With
// TIRVO_SECURITY_SEAM_STANDARD_THREAD set, the main thread impersonates a
// standard user from the start, as a run as the system that acts as the
// console user does. A key whose path (below its root) is, ignoring case,
// what TIRVO_SECURITY_SEAM_REFUSE_KEY holds is refused as access denied.
#include <windows.h>

namespace security_seam {

void WriteLine(const wchar_t* kind, const wchar_t* path, PSECURITY_DESCRIPTOR descriptor);

// Sets the seams every seam build has: each install folder made ("made")
// and each registry key made or made again ("key", its root spelled out),
// and the standard user's thread when asked for.
void SetSharedSeams();

}  // namespace security_seam
