/*
 * Loads a program's skin from its resources and points the UI library at it. Open runs the steps
 * in order: Load copies the outer zip to the heap and opens it from memory, ExtractResourceZip
 * writes the inner archive to a held temporary file, and UseExtractedResources hands that file's
 * folder and name to the window manager. Release frees the outer archive once, and after that Load
 * refuses.
 */
#include "skin_package.h"

#include "file_services.h"
#include "fixed_string.h"
#include "paint_manager.h"

bool SkinPackage::Load(HMODULE module, int resourceId) {
    // Refuses a second load, and any load after Release.
    if (m_zip || m_released) return false;
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(resourceId), L"zip");
    if (!resource) return false;
    HGLOBAL loaded = LoadResource(module, resource);
    DWORD size = SizeofResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return false;
    // The zip reads from this copy, so it must live until Release frees it.
    m_bytes = HeapAlloc(GetProcessHeap(), 0, size);
    if (!m_bytes) return false;
    CopyMemory(m_bytes, bytes, size);
    m_zip = SkinUI::OpenZip(m_bytes, size, SkinUI::ZIP_MEMORY);
    if (!m_zip) {
        HeapFree(GetProcessHeap(), 0, m_bytes);
        m_bytes = nullptr;
        return false;
    }
    return true;
}

bool SkinPackage::ExtractResourceZip() {
    // No outer archive, or no inner entry, is not a failure: there is nothing to write.
    if (!m_zip) return true;
    int index = -1;
    SkinUI::ZipItemInfoW info;
    if (SkinUI::FindZipItem(m_zip, L"Resource.zip", true, &index, &info) != SkinUI::ZR_OK || index < 0) return true;
    if (!m_inner.Prepare()) return false;
    // A skin others could change after it was written must not be shown.
    if (SkinUI::UnzipItem(m_zip, index, m_inner.WriteHandle(), 0, SkinUI::ZIP_HANDLE) != SkinUI::ZR_OK ||
        !m_inner.Hold()) {
        m_inner.Release();
        return false;
    }
    return true;
}

void SkinPackage::UseExtractedResources(HINSTANCE instance) const {
    PathBuffer path, folder;
    // Without an inner archive, the name it would have: nothing is found there.
    if (*m_inner.Path() ? !path.assign(m_inner.Path())
                        : !OwnTempFilePath(TempFileKind::kSkinArchive, GetCurrentProcessId(), path))
        return;
    if (!FolderOfPath(path.c_str(), folder)) return;
    // The name is what follows the folder and its separator in the path.
    UseResourceFolder(instance, folder.c_str(), path.c_str() + folder.size() + 1);
}

void SkinPackage::UseResourceFolder(HINSTANCE instance, const wchar_t* folder, const wchar_t* name) {
    SkinUI::CWindowManagerUI::SetInstance(instance);
    SkinUI::CWindowManagerUI::SetResourcePath(folder);
    SkinUI::CWindowManagerUI::SetResourceZip(name, false);
}

bool SkinPackage::Open(HINSTANCE module, int resourceId) {
    // Extraction is skipped when Load fails.
    if (!Load(module, resourceId) || !ExtractResourceZip()) return false;
    UseExtractedResources(module);
    return true;
}

void SkinPackage::Release() {
    // Only the first caller, on any thread, gets 0 back and goes on; the flag also makes later
    // Loads refuse.
    if (InterlockedExchange(&m_released, 1) != 0) return;
    if (m_zip) SkinUI::CloseZip(m_zip);
    m_zip = nullptr;
    if (m_bytes) HeapFree(GetProcessHeap(), 0, m_bytes);
    m_bytes = nullptr;
}

SkinPackage& ProgramSkin() {
    // Constructed on the first call; C++11 makes that initialisation thread-safe.
    static SkinPackage skin;
    return skin;
}

void ReleaseSkinZipAndQuit() {
    ProgramSkin().Release();
    PostQuitMessage(0);
}
