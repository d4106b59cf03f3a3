/*
 * Builds test images, files, canvases and windows for the engine tests. RgbaImage pixels are
 * encoded to PNG in memory with stb_image_write and written out with WriteBytes, usually into a
 * TempFolder that deletes its files when destroyed. Canvas wraps a top-down 32-bit DIB in a memory
 * DC, and every pixel read flushes GDI first. OfflineTree paints a layout tree into a canvas with
 * no window, while TestWindow builds its tree when the window is created, passes every message to
 * its paint manager first, logs notifications and drives input with synchronous mouse messages.
 */
#include "engine_fixture.h"
#include "render_kit.h"
#include <cstdio>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace enginetest {

// Stores one pixel as R, G, B, A bytes taken from an 0xAARRGGBB value: 0xFF2040C0 becomes 20 40 C0
// FF. x and y must lie inside the image, since nothing is checked.
void RgbaImage::Set(int x, int y, DWORD argb) {
    unsigned char* p = &pixels[(size_t(y) * width + x) * 4];
    p[0] = BYTE(argb >> 16);
    p[1] = BYTE(argb >> 8);
    p[2] = BYTE(argb);
    p[3] = BYTE(argb >> 24);
}

// Fills a half-open rectangle with x1 and y1 excluded, so 0,0,8,8 covers an 8x8 image exactly.
void RgbaImage::Fill(int x0, int y0, int x1, int y1, DWORD argb) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) Set(x, y, argb);
}

TempFolder::TempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    wchar_t name[MAX_PATH];
    static int counter = 0;
    // GetTempPathW ends its path with a backslash, so the name is appended directly; the process
    // id and the per-process counter keep folders apart across processes and within one.
    swprintf(name, MAX_PATH, L"%lsuieng_%lu_%d", base, GetCurrentProcessId(), ++counter);
    CreateDirectoryW(name, nullptr);
    path_ = name;
}

TempFolder::~TempFolder() {
    // Deletes only the plain files directly inside the folder and skips subfolders, then removes
    // the folder.
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path_ + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((path_ + L"\\" + data.cFileName).c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(path_.c_str());
}

// stb's write callback: context is the output vector, and each chunk is appended in order.
static void Collect(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const unsigned char* p = static_cast<const unsigned char*>(data);
    out->insert(out->end(), p, p + size);
}

std::vector<unsigned char> EncodePng(const RgbaImage& image) {
    std::vector<unsigned char> out;
    // Four channels, with rows width*4 bytes apart, matching the RgbaImage layout.
    stbi_write_png_to_func(Collect, &out, image.width, image.height, 4, image.pixels.data(), image.width * 4);
    return out;
}

bool WriteBytes(const std::wstring& path, const void* data, size_t size) {
    // CREATE_ALWAYS replaces any existing file; the result is true only if every byte was written.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, data, DWORD(size), &written, nullptr);
    CloseHandle(file);
    return ok && written == size;
}

bool WritePng(const std::wstring& path, const RgbaImage& image) {
    std::vector<unsigned char> bytes = EncodePng(image);
    // An empty buffer means encoding failed, and then no file is written.
    return !bytes.empty() && WriteBytes(path, bytes.data(), bytes.size());
}

Canvas::Canvas(int width, int height, DWORD fillRgb) : width_(width), height_(height) {
    // A memory DC compatible with the screen; bits_ gives direct access to the DIB's pixels.
    dc_ = CreateCompatibleDC(nullptr);
    bmp_ = SkinUI::CRenderKit::CreateTopDownDib(dc_, width, height, &bits_);
    // The previous object is kept so that the destructor can select it back before it deletes the
    // bitmap.
    old_ = SelectObject(dc_, bmp_);
    Clear(fillRgb);
}

Canvas::~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
}

void Canvas::Clear(DWORD fillRgb) {
    // Alpha is forced to 0xFF, so Argb on a freshly cleared canvas reads as opaque.
    for (int i = 0; i < width_ * height_; ++i) bits_[i] = 0xFF000000 | fillRgb;
}

DWORD Canvas::Rgb(int x, int y) const {
    // Flushes batched GDI calls so that the read sees finished drawing.
    GdiFlush();
    return bits_[y * width_ + x] & 0x00FFFFFF;
}

DWORD Canvas::Argb(int x, int y) const {
    GdiFlush();
    return bits_[y * width_ + x];
}

int Canvas::CountNot(const RECT& rc, DWORD rgb) const {
    GdiFlush();
    int n = 0;
    // Starts are clamped to 0 and ends to the canvas size; alpha is ignored in the comparison.
    for (int y = rc.top < 0 ? 0 : rc.top; y < rc.bottom && y < height_; ++y)
        for (int x = rc.left < 0 ? 0 : rc.left; x < rc.right && x < width_; ++x)
            if ((bits_[y * width_ + x] & 0x00FFFFFF) != rgb) ++n;
    return n;
}

bool Near(DWORD rgb, DWORD expected, int tolerance) {
    // Checks the blue, green and red bytes in turn and ignores alpha: with the default tolerance
    // of 3, 0x2040C3 is near 0x2040C0 but 0x2040C4 is not.
    for (int shift = 0; shift < 24; shift += 8) {
        int a = (rgb >> shift) & 0xFF, b = (expected >> shift) & 0xFF;
        if (a - b > tolerance || b - a > tolerance) return false;
    }
    return true;
}

std::string Hex(DWORD v) {
    char buf[16];
    snprintf(buf, sizeof(buf), "%08lX", static_cast<unsigned long>(v));
    return buf;
}

std::string Narrow(const wchar_t* text) {
    std::string out;
    // A null pointer gives an empty string, and each non-ASCII character becomes a question mark.
    for (const wchar_t* p = text; p && *p; ++p) out += char(*p < 128 ? *p : '?');
    return out;
}

OfflineTree::OfflineTree(const wchar_t* layout) {
    SkinUI::CLayoutBuilder builder;
    // The builder gets this manager but no window; a failed build leaves root null and attaches
    // nothing.
    root = builder.CreateFromXml(layout, nullptr, nullptr, &pm, nullptr);
    if (root) pm.AttachRoot(root);
}

void OfflineTree::Paint(Canvas& canvas) {
    RECT rc = {0, 0, canvas.Width(), canvas.Height()};
    pm.PaintTreeTo(canvas.Dc(), rc);
}

TestWindow::TestWindow(const wchar_t* text) : layout(text) {}

TestWindow::~TestWindow() { Close(); }

bool TestWindow::Open(int width, int height) {
    // The instance is set before Create makes the window.
    SkinUI::CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
    if (!Create(nullptr, L"engine test", WS_POPUP, 0, 20, 20, width, height)) return false;
    // Shown without activation: Wine then treats the window as unmanaged and
    // destroys it without waiting for the X server; SetFocus still makes it
    // the active window with the keyboard focus.
    ::ShowWindow(m_hWnd, SW_SHOWNA);
    ::SetFocus(m_hWnd);
    // The first paint and any queued messages run before Open returns.
    UpdateWindow(m_hWnd);
    Pump();
    return true;
}

void TestWindow::Close() {
    // A window that is already destroyed is skipped, so the destructor can call this again after a
    // test has closed the window.
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    Pump();
}

LRESULT TestWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The tree is built at creation, after Init has tied the manager to the handle; registering as
    // a notifier routes every notification to Notify.
    if (message == WM_CREATE) {
        pm.Init(m_hWnd);
        SkinUI::CLayoutBuilder builder;
        SkinUI::CControlUI* root = builder.CreateFromXml(layout.c_str(), nullptr, nullptr, &pm, nullptr);
        if (root) pm.AttachRoot(root);
        pm.AddNotifier(this);
        return 0;
    }
    LRESULT result = 0;
    // The manager sees each message first, and only what it leaves goes to the base window class.
    if (pm.HandleWindowMessage(message, wParam, lParam, result)) return result;
    return SkinUI::CWindowWnd::HandleMessage(message, wParam, lParam);
}

void TestWindow::Notify(SkinUI::NotifyRecord& record) {
    // Each entry reads type:name, or type: alone when there is no sender.
    std::string entry = Narrow(record.type.GetData());
    if (record.type == L"windowinit") ++windowInits;
    entry += ":";
    if (record.sender) entry += Narrow(record.sender->GetName().GetData());
    log.push_back(entry);
}

void TestWindow::Pump() {
    MSG msg;
    // Bounded: a posted message that posts itself again must not hang a test.
    for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        // A message the library consumes in pre-translation is not dispatched.
        if (!SkinUI::CWindowManagerUI::PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// SendMessageW runs the handler before it returns, so the manager's state is already updated when
// these helpers return.
void TestWindow::Move(int x, int y) { ::SendMessageW(m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
void TestWindow::Down(int x, int y) { ::SendMessageW(m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
void TestWindow::Up(int x, int y) { ::SendMessageW(m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
void TestWindow::Click(int x, int y) {
    // The move comes first so that the manager tracks the hot control before the press.
    Move(x, y);
    Down(x, y);
    Up(x, y);
}

// Moves the real pointer to the point, resets the cursor to the arrow, then asks the manager to
// answer WM_SETCURSOR; any cursor the manager sets replaces the arrow.
HCURSOR TestWindow::CursorAt(int x, int y) {
    POINT pt = {x, y};
    ClientToScreen(m_hWnd, &pt);
    SetCursorPos(pt.x, pt.y);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    LRESULT result = 0;
    if (!pm.HandleWindowMessage(WM_SETCURSOR, WPARAM(m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), result))
        return nullptr;
    return GetCursor();
}

std::string TestWindow::Joined() const {
    std::string out;
    for (const std::string& s : log) {
        // Entries are joined by single spaces.
        if (!out.empty()) out += " ";
        out += s;
    }
    return out;
}

}  // namespace enginetest
