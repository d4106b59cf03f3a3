/*
 * Defines the single process-wide installer state that the header declares.
 */
#include "installer_state.h"

InstallerState g_installer;
