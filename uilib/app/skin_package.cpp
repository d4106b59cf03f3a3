#include "skin_package.h"

#include "file_services.h"
#include "fixed_string.h"
#include "paint_manager.h"

bool SkinPackage::Load(HMODULE module, int resourceId) {
    if (m_zip || m_released) return false;
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(resourceId), L"zip");
    if (!resource) return false;
    HGLOBAL loaded = LoadResource(module, resource);
    DWORD size = SizeofResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return false;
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

bool SkinPackage::ExtractResourceZip(const wchar_t* folder) const {
    if (!m_zip) return true;
    int index = -1;
    SkinUI::ZipItemInfoW info;
    if (SkinUI::FindZipItem(m_zip, L"Resource.zip", true, &index, &info) != SkinUI::ZR_OK || index < 0) return true;
    PathBuffer path;
    if (!path.assign(folder) || !path.appendPath(L"Resource.zip")) return false;
    DeleteFileForce(path.c_str());
    return SkinUI::UnzipItem(m_zip, index, const_cast<wchar_t*>(path.c_str()), 0, SkinUI::ZIP_FILENAME) ==
           SkinUI::ZR_OK;
}

void SkinPackage::UseResourceFolder(HINSTANCE instance, const wchar_t* folder) {
    SkinUI::CWindowManagerUI::SetInstance(instance);
    SkinUI::CWindowManagerUI::SetResourcePath(folder);
    SkinUI::CWindowManagerUI::SetResourceZip(L"Resource.zip", false);
}

bool SkinPackage::Open(HINSTANCE module, int resourceId, const wchar_t* folder) {
    if (!Load(module, resourceId) || !ExtractResourceZip(folder)) return false;
    UseResourceFolder(module, folder);
    return true;
}

void SkinPackage::Release() {
    if (InterlockedExchange(&m_released, 1) != 0) return;
    if (m_zip) SkinUI::CloseZip(m_zip);
    m_zip = nullptr;
    if (m_bytes) HeapFree(GetProcessHeap(), 0, m_bytes);
    m_bytes = nullptr;
}

SkinPackage& ProgramSkin() {
    static SkinPackage skin;
    return skin;
}

void ReleaseSkinZipAndQuit() {
    ProgramSkin().Release();
    PostQuitMessage(0);
}
