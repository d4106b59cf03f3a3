/*
 * Holds the windowed program's single skin package: it loads it from the module resource into a
 * temporary folder, then frees it on either way of ending.
 */
#include "uninstaller_skin.h"

#include "skin_package.h"

namespace {

const int kSkinResourceId = 101;

SkinPackage g_skin;

}  // namespace

bool LoadUninstallerSkin(HINSTANCE module, const wchar_t* tempFolder) {
    g_skin.Load(module, kSkinResourceId);
    if (!g_skin.ExtractResourceZip(tempFolder)) return false;
    // The UI library is pointed at the folder only after the archive was written there.
    SkinPackage::UseResourceFolder(module, tempFolder);
    return true;
}

void ReleaseSkinZipAndQuit() {
    g_skin.Release();
    PostQuitMessage(0);
}

void EndUninstaller() {
    g_skin.Release();
    ExitProcess(0);
}
