// Linked into a second build of the desktop helper for its tests
// (security_seam_log.h): the folder it makes for the uninstaller's copy is
// logged with the security it is made with.
#include "security_seam_log.h"

namespace {

struct SeamSet {
    SeamSet() { security_seam::SetSharedSeams(); }
} g_seamSet;

}  // namespace
