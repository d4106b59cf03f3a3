/*
 * Joins the machine-wide or per-user application-data shell folder with folderName and returns the
 * result normalised into the one spelling.
 */
#include "default_install_folder.h"

#include <windows.h>
#include <shlobj.h>

#include "folder_spelling.h"
#include "shell_folder.h"

bool DefaultInstallFolder(bool forAllUsers, const wchar_t* folderName, PathBuffer& out) {
    PathBuffer folder;
    if (!GetShellFolderPath(forAllUsers ? CSIDL_COMMON_APPDATA : CSIDL_APPDATA, folder) ||
        !folder.appendPath(folderName))
        return false;
    return NormaliseFolder(folder.c_str(), out);
}
