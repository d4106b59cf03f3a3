// Loading skin images: bytes from a PE resource, the resource archive, the
// resource folder or a plain path; decoded with stb_image into a 32-bit
// premultiplied top-down DIB.
#include "render_kit.h"
#include "paint_manager.h"
#include "skin_archive_reader.h"
#include <cstdlib>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace SkinUI {

namespace {

// Reads a whole file into a malloc buffer. An empty file, a failed read or a short read gives
// false and frees the buffer.
bool ReadWholeFile(const wchar_t* path, unsigned char** bytes, DWORD* size) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD length = GetFileSize(file, nullptr);
    bool ok = false;
    if (length != INVALID_FILE_SIZE && length > 0) {
        unsigned char* buffer = static_cast<unsigned char*>(malloc(length));
        DWORD read = 0;
        if (buffer && ReadFile(file, buffer, length, &read, nullptr) && read == length) {
            *bytes = buffer;
            *size = length;
            ok = true;
        } else {
            free(buffer);
        }
    }
    CloseHandle(file);
    return ok;
}

// Copies the resource from the manager's resource module into a malloc buffer, so the caller frees
// it with free() like the other sources.
bool ReadResource(const wchar_t* name, const wchar_t* type, unsigned char** bytes, DWORD* size) {
    HINSTANCE module = CWindowManagerUI::ResourceModule();
    HRSRC res = FindResourceW(module, name, type);
    if (!res) return false;
    HGLOBAL global = LoadResource(module, res);
    if (!global) return false;
    DWORD length = SizeofResource(module, res);
    bool ok = false;
    const void* data = LockResource(global);
    if (length > 0 && data) {
        unsigned char* buffer = static_cast<unsigned char*>(malloc(length));
        if (buffer) {
            memcpy(buffer, data, length);
            *bytes = buffer;
            *size = length;
            ok = true;
        }
    }
    FreeResource(global);
    return ok;
}

}  // namespace

SkinImage* DecodeSkinImage(const unsigned char* bytes, int size, DWORD mask) {
    int width = 0, height = 0, channels = 0;
    // stb_image is asked for 4 channels whatever the file holds. The loop below swaps RGBA to BGRA
    // for the DIB, copies opaque pixels as they are, and premultiplies the rest. Example: alpha
    // 128 and red 200 give 200×128/255 = 100.
    unsigned char* pixels = stbi_load_from_memory(bytes, size, &width, &height, &channels, 4);
    if (!pixels) return nullptr;
    DWORD* bits = nullptr;
    HBITMAP bitmap = CRenderKit::CreateTopDownDib(nullptr, width, height, &bits);
    if (!bitmap) {
        stbi_image_free(pixels);
        return nullptr;
    }
    bool hasAlpha = false;
    unsigned char* out = reinterpret_cast<unsigned char*>(bits);
    for (int i = 0; i < width * height; ++i) {
        const unsigned char* in = pixels + i * 4;
        unsigned a = in[3];
        if (a == 255) {
            out[i * 4 + 0] = in[2];
            out[i * 4 + 1] = in[1];
            out[i * 4 + 2] = in[0];
        } else {
            // Premultiplied: each channel scaled by alpha / 255.
            out[i * 4 + 0] = BYTE(in[2] * a / 255);
            out[i * 4 + 1] = BYTE(in[1] * a / 255);
            out[i * 4 + 2] = BYTE(in[0] * a / 255);
            hasAlpha = true;
        }
        out[i * 4 + 3] = BYTE(a);
        DWORD* px = reinterpret_cast<DWORD*>(out + i * 4);
        // The mask is compared with the finished premultiplied pixel, alpha included, so matching
        // an opaque pixel needs alpha 0xFF in the mask. A matching pixel becomes fully
        // transparent.
        if (mask != 0 && *px == mask) {
            *px = 0;
            hasAlpha = true;
        }
    }
    stbi_image_free(pixels);
    SkinImage* image = new SkinImage;
    image->bitmap = bitmap;
    image->width = width;
    image->height = height;
    image->hasAlpha = hasAlpha;
    return image;
}

// Order of sources: a PE resource when a type is given; otherwise the folder plus name when no
// archive is set, else the archive. The name is then tried as a path unless it is an integer id.
bool LoadSkinBytes(const wchar_t* name, const wchar_t* type, unsigned char** bytes, DWORD* size) {
    if (!name) return false;
    bool ok = false;
    if (type) {
        ok = ReadResource(name, type, bytes, size);
    } else if (CWindowManagerUI::ResourceArchiveName().IsEmpty()) {
        UiString path = CWindowManagerUI::ResourceFolder();
        path += name;
        ok = ReadWholeFile(path, bytes, size);
    } else {
        ok = ReadSkinArchiveItem(name, bytes, size);
    }
    if (!ok && !IS_INTRESOURCE(name)) ok = ReadWholeFile(name, bytes, size);
    return ok;
}

// The encoded bytes are freed after decoding whatever the result, and the image keeps only the
// DIB.
SkinImage* LoadSkinImage(const wchar_t* name, const wchar_t* type, DWORD mask) {
    unsigned char* bytes = nullptr;
    DWORD size = 0;
    if (!LoadSkinBytes(name, type, &bytes, &size)) return nullptr;
    SkinImage* image = DecodeSkinImage(bytes, int(size), mask);
    free(bytes);
    return image;
}


}  // namespace SkinUI
