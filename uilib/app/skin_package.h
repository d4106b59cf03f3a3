#pragma once
// The skin a windowed program carries: an outer zip among its resources
// (type "zip") holding "Resource.zip", the inner archive of layouts and
// images. The outer archive is copied out of the read-only resource section
// and opened from memory; the inner one goes to the temporary folder, where
// the paint manager reads every layout and image from. That copy is the
// process's own ("Resource.<process id>.zip"): the updater shows its window
// while the installer it started shows its own, each from its own skin, and
// neither deletes the other's. It is held while the process runs and goes
// with it.
#include <windows.h>

#include "own_temp_files.h"
#include "zip_access.h"

class SkinPackage {
public:
    // Copies the resource "zip" with this id of the module into memory and
    // opens it. False when the resource is missing, empty or not a zip.
    bool Load(HMODULE module, int resourceId);
    bool IsOpen() const { return m_zip != nullptr; }

    // Writes the inner "Resource.zip" to this process's copy in the
    // temporary folder and holds it. True when it was written, or when the
    // archive holds none; false when it is there but could not be written
    // and held.
    bool ExtractResourceZip();

    // Points the UI library at that copy for windows of this module.
    void UseExtractedResources(HINSTANCE instance) const;

    // Points the UI library at folder\name, read each time (not cached), for
    // windows of this module.
    static void UseResourceFolder(HINSTANCE instance, const wchar_t* folder, const wchar_t* name = L"Resource.zip");

    // What a windowed program does at start: Load, ExtractResourceZip and
    // UseExtractedResources. False when the skin is missing or its inner
    // archive cannot be written: no window could be built.
    bool Open(HINSTANCE module, int resourceId);

    // Closes the archive and frees its bytes. Only the first call of any
    // thread does it; later calls do nothing.
    void Release();

private:
    void* m_bytes = nullptr;
    SkinUI::HZIP m_zip = nullptr;
    LONG m_released = 0;
    HeldTempFile m_inner{TempFileKind::kSkinArchive};
};

// The skin of this program: a windowed program carries one.
SkinPackage& ProgramSkin();

// The quit routine of a windowed program without other workers to stop:
// frees the program's skin (first call only) and posts the quit message for
// the calling thread (every call).
void ReleaseSkinZipAndQuit();
