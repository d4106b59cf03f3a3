/*
 * Reads one archive member into a zero-filled calloc buffer. It uses the manager's cached archive
 * when there is one, and otherwise opens the resource folder plus archive name for this read alone
 * and closes it afterwards.
 */
#include "skin_archive_reader.h"
#include "paint_manager.h"
#include "zip_access.h"
#include <cstdlib>

namespace SkinUI {

bool ReadSkinArchiveItem(const wchar_t* name, unsigned char** bytes, DWORD* size) {
    // Integer resource ids and an unset archive name rule out the archive.
    if (!name || IS_INTRESOURCE(name) || CWindowManagerUI::ResourceArchiveName().IsEmpty()) return false;
    HZIP zip = CWindowManagerUI::CachedResourceArchive();
    bool ownZip = false;
    if (!zip) {
        UiString path = CWindowManagerUI::ResourceFolder();
        path += CWindowManagerUI::ResourceArchiveName();
        zip = OpenZip(path.GetData(), 0, ZIP_FILENAME);
        ownZip = true;
    }
    if (!zip) return false;
    bool ok = false;
    int index = -1;
    ZipItemInfoW info = {};
    if (FindZipItem(zip, name, true, &index, &info) == ZR_OK && index >= 0 && info.unc_size > 0) {
        // Zero-filled: an item shorter than its directory entry claims leaves
        // no uninitialised bytes for the decoder.
        unsigned char* buffer = static_cast<unsigned char*>(calloc(info.unc_size, 1));
        if (buffer) {
            ZRESULT r = UnzipItem(zip, index, buffer, info.unc_size, ZIP_MEMORY);
            // ZR_MORE is accepted as well, since the buffer already has the uncompressed length
            // the directory gives.
            if (r == ZR_OK || r == ZR_MORE) {
                *bytes = buffer;
                *size = info.unc_size;
                ok = true;
            } else {
                free(buffer);
            }
        }
    }
    // Only an archive opened here is closed, so the cached one stays open.
    if (ownZip) CloseZip(zip);
    return ok;
}

}  // namespace SkinUI
