#pragma once
// Shared helpers of the engine tests: generated images, a 32-bit canvas to
// paint into, a paint manager without a window, and a real test window.
#include <windows.h>
#include <ostream>
#include <string>
#include <vector>
#include "paint_manager.h"
#include "control_ui.h"
#include "layout_builder.h"
#include "window_wnd.h"

namespace SkinUI {
// Test-only comparison and printing of rectangles.
inline bool operator==(const UiRect& a, const UiRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const UiRect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
}  // namespace SkinUI

namespace enginetest {

// RGBA pixels, row by row.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    RgbaImage(int w, int h) : width(w), height(h), pixels(size_t(w) * h * 4, 0) {}
    void Set(int x, int y, DWORD argb);
    void Fill(int x0, int y0, int x1, int y1, DWORD argb);
};

// A fresh folder under the temporary folder, removed with its files.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::wstring& Path() const { return path_; }
    std::wstring File(const wchar_t* name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

std::vector<unsigned char> EncodePng(const RgbaImage& image);
bool WritePng(const std::wstring& path, const RgbaImage& image);
bool WriteBytes(const std::wstring& path, const void* data, size_t size);

// A top-down 32-bit DIB selected into a memory DC.
class Canvas {
public:
    Canvas(int width, int height, DWORD fillRgb = 0x00FFFFFF);
    ~Canvas();
    HDC Dc() const { return dc_; }
    DWORD Rgb(int x, int y) const;   // 0x00RRGGBB
    DWORD Argb(int x, int y) const;  // the raw pixel
    int Width() const { return width_; }
    int Height() const { return height_; }
    void Clear(DWORD fillRgb);
    // Number of pixels in rc (clipped to the canvas) that differ from rgb.
    int CountNot(const RECT& rc, DWORD rgb) const;

private:
    HDC dc_ = nullptr;
    HBITMAP bmp_ = nullptr;
    HGDIOBJ old_ = nullptr;
    DWORD* bits_ = nullptr;
    int width_;
    int height_;
};

bool Near(DWORD rgb, DWORD expected, int tolerance = 3);
std::string Hex(DWORD v);

// Builds a tree from layout text into a manager with no window and paints
// it into a canvas of the given size.
struct OfflineTree {
    SkinUI::CWindowManagerUI pm;
    SkinUI::CControlUI* root = nullptr;
    explicit OfflineTree(const wchar_t* layout);
    void Paint(Canvas& canvas);
    SkinUI::CControlUI* Find(const wchar_t* name) { return pm.FindControl(name); }
};

// A real window that builds its tree from layout text and records every
// notification as "type:sender".
class TestWindow : public SkinUI::CWindowWnd, public SkinUI::INotifyUI {
public:
    explicit TestWindow(const wchar_t* layout);
    ~TestWindow() override;
    bool Open(int width = 400, int height = 300);
    void Close();

    const wchar_t* GetWindowClassName() const override { return L"EngineTestWindow"; }
    UINT GetClassStyle() const override { return CS_DBLCLKS; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Notify(SkinUI::NotifyRecord& record) override;

    SkinUI::CWindowManagerUI pm;
    std::vector<std::string> log;
    std::vector<std::string> events;  // filled by tests that want it
    std::wstring layout;
    int windowInits = 0;

    SkinUI::CControlUI* Find(const wchar_t* name) { return pm.FindControl(name); }
    void Pump();  // every waiting message, through the library's pre-translation
    void Move(int x, int y);
    void Down(int x, int y);
    void Up(int x, int y);
    void Click(int x, int y);
    // The cursor the manager sets with the pointer at a client point; null
    // when it leaves the cursor to the system.
    HCURSOR CursorAt(int x, int y);
    std::string Joined() const;
    void ClearLog() { log.clear(); }
};

std::string Narrow(const wchar_t* text);

}  // namespace enginetest
