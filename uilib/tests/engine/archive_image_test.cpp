// Images read from the resource archive, opened per read or kept open.
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include <zip.h>

using namespace SkinUI;
using namespace enginetest;

namespace {

bool BuildZip(const std::wstring& path, const std::vector<std::pair<std::string, std::vector<unsigned char>>>& items) {
    char narrow[MAX_PATH];
    // The path is converted to the ANSI code page into a MAX_PATH buffer, and the helper returns
    // false if that conversion fails.
    if (!WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, narrow, MAX_PATH, nullptr, nullptr)) return false;
    zipFile zip = zipOpen(narrow, APPEND_STATUS_CREATE);
    if (!zip) return false;
    for (const auto& item : items) {
        // The file info is zeroed, so each member is stored with a zero timestamp and zero
        // attributes.
        zip_fileinfo info = {};
        // Every member is deflated at the default level under its name as given, so the forward
        // slash in "skin/green.png" is stored unchanged.
        if (zipOpenNewFileInZip(zip, item.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION) != ZIP_OK)
            return false;
        zipWriteInFileInZip(zip, item.second.data(), unsigned(item.second.size()));
        zipCloseFileInZip(zip);
    }
    // The archive counts as built only if writing the central directory on close succeeds.
    return zipClose(zip, nullptr) == ZIP_OK;
}

// Each test gets a fresh TempFolder holding Resource.zip with two 6x6 PNG members, and the
// resource path points at that folder.
class ArchiveImage : public ::testing::Test {
protected:
    void SetUp() override {
        RgbaImage green(6, 6), blue(6, 6);
        // 0xFF00C000 is opaque; the canvas check later reads only the low 24 bits, 0x00C000.
        green.Fill(0, 0, 6, 6, 0xFF00C000);
        blue.Fill(0, 0, 6, 6, 0xFF0000C0);
        ASSERT_TRUE(BuildZip(folder.File(L"Resource.zip"), {{"skin/green.png", EncodePng(green)}, {"blue.png", EncodePng(blue)}}));
        // The tests then name the archive only as "Resource.zip", so it is found by way of this
        // resource path.
        CWindowManagerUI::SetResourcePath(folder.Path().c_str());
    }
    // The archive setting is static manager state, so it is cleared after every test and nothing
    // stays open on this test's folder.
    void TearDown() override { CWindowManagerUI::SetResourceZip(L"", false); }
    // A single control with the image as its background is painted onto a 12x12 white canvas, and
    // the centre pixel is returned. 0xFFFFFF there means the image was not found.
    DWORD PaintCentre(const wchar_t* image) {
        std::wstring xml = std::wstring(L"<Window><Control bkimage=\"") + image + L"\"/></Window>";
        OfflineTree tree(xml.c_str());
        Canvas canvas(12, 12, 0x00FFFFFF);
        tree.Paint(canvas);
        return canvas.Rgb(6, 6);
    }
    TempFolder folder;
};

TEST_F(ArchiveImage, MembersAreFoundWithoutCaseAndWithBackslashes) {
    // The same checks run twice: once with the archive opened for each read and once with it kept
    // open. Only the kept-open mode exposes a cached handle.
    for (bool cached : {false, true}) {
        CWindowManagerUI::SetResourceZip(L"Resource.zip", cached);
        EXPECT_EQ(CWindowManagerUI::CachedResourceArchive() != nullptr, cached);
        // The member is stored as "blue.png" and found as "BLUE.png". Below, "skin\\green.png"
        // finds the stored "skin/green.png".
        EXPECT_EQ(PaintCentre(L"BLUE.png"), 0x0000C0u);
        EXPECT_EQ(PaintCentre(L"skin\\green.png"), 0x00C000u);
        EXPECT_EQ(PaintCentre(L"missing.png"), 0xFFFFFFu);
        // The setting is reset inside the loop so the cached pass opens the archive afresh.
        CWindowManagerUI::SetResourceZip(L"", false);
    }
}

// Repeating the same name and mode keeps the same handle. Switching the mode to not cached drops
// the handle.
TEST_F(ArchiveImage, SameSettingKeepsTheOpenArchive) {
    CWindowManagerUI::SetResourceZip(L"Resource.zip", true);
    HZIP first = CWindowManagerUI::CachedResourceArchive();
    ASSERT_NE(first, nullptr);
    CWindowManagerUI::SetResourceZip(L"Resource.zip", true);
    EXPECT_EQ(CWindowManagerUI::CachedResourceArchive(), first);
    CWindowManagerUI::SetResourceZip(L"Resource.zip", false);
    EXPECT_EQ(CWindowManagerUI::CachedResourceArchive(), nullptr);
}

// The layout file and the image it names are both read from the same kept-open archive.
TEST_F(ArchiveImage, LayoutsAndImagesComeFromTheArchiveTogether) {
    std::string layout = "<Window><Control name=\"c\" bkimage=\"blue.png\"/></Window>";
    RgbaImage blue(6, 6);
    blue.Fill(0, 0, 6, 6, 0xFF0000C0);
    ASSERT_TRUE(BuildZip(folder.File(L"Skin2.zip"),
                         {{"main.xml", std::vector<unsigned char>(layout.begin(), layout.end())}, {"blue.png", EncodePng(blue)}}));
    CWindowManagerUI::SetResourceZip(L"Skin2.zip", true);
    CWindowManagerUI pm;
    CLayoutBuilder builder;
    // "main.xml" is a member name here, not markup text, so the builder loads it from the archive.
    CControlUI* root = builder.CreateFromXml(L"main.xml", nullptr, nullptr, &pm);
    ASSERT_NE(root, nullptr);
    pm.AttachRoot(root);
    Canvas canvas(12, 12, 0x00FFFFFF);
    pm.PaintTreeTo(canvas.Dc(), {0, 0, 12, 12});
    EXPECT_EQ(canvas.Rgb(6, 6), 0x0000C0u);
}

}  // namespace
