#pragma once
// The skin a windowed program carries: an outer zip among its resources
// (type "zip") holding "Resource.zip", the inner archive of layouts and
// images. The outer archive is copied out of the read-only resource section
// and opened from memory; the inner one goes to the temporary folder, where
// the paint manager reads every layout and image from.
#include <windows.h>

#include "zip_access.h"

class SkinPackage {
public:
    // Copies the resource "zip" with this id of the module into memory and
    // opens it. False when the resource is missing, empty or not a zip.
    bool Load(HMODULE module, int resourceId);
    bool IsOpen() const { return m_zip != nullptr; }

    // Writes the inner "Resource.zip" into the folder, replacing an earlier
    // copy. True when it was written, or when the archive holds none (an
    // earlier copy in the folder may serve); false when it is there but could
    // not be written.
    bool ExtractResourceZip(const wchar_t* folder) const;

    // Points the UI library at folder\Resource.zip, read each time (not
    // cached), for windows of this module.
    static void UseResourceFolder(HINSTANCE instance, const wchar_t* folder);

    // What a windowed program does at start: Load, ExtractResourceZip into
    // folder and UseResourceFolder. False when the skin is missing or its
    // inner archive cannot be written: no window could be built.
    bool Open(HINSTANCE module, int resourceId, const wchar_t* folder);

    // Closes the archive and frees its bytes. Only the first call of any
    // thread does it; later calls do nothing.
    void Release();

private:
    void* m_bytes = nullptr;
    SkinUI::HZIP m_zip = nullptr;
    LONG m_released = 0;
};

// The skin of this program: a windowed program carries one.
SkinPackage& ProgramSkin();

// The quit routine of a windowed program without other workers to stop:
// frees the program's skin (first call only) and posts the quit message for
// the calling thread (every call).
void ReleaseSkinZipAndQuit();
