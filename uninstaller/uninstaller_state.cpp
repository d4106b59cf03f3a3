/*
 * Defines the single uninstaller state that the other files share.
 */
#include "uninstaller_state.h"

UninstallerState g_uninstaller;
