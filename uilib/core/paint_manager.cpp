// Paint manager set-up: library-wide settings, binding, window settings,
// shared resources, fonts, images and default attribute lists.
#include "paint_manager.h"
#include "control_ui.h"
#include "system_library.h"
#include <objidl.h>
#include <gdiplus.h>
#include <cwchar>

namespace SkinUI {

namespace {

// Settings shared by every manager in the process: the static setters write them, and each
// constructor reads defaultFace and sharedPen.
struct LibraryState {
    HINSTANCE instance = nullptr;
    HINSTANCE resourceInstance = nullptr;
    UiString resourcePath;
    UiString archiveName;
    bool archiveCached = false;
    HZIP cachedArchive = nullptr;
    UiString defaultFace;
    UiPtrArray managers;
    UiPtrArray plugins;
    HPEN sharedPen = nullptr;
};

// A function-local static, built on first use, so that all managers and the static setters reach
// one instance.
LibraryState& Lib() {
    static LibraryState state;
    return state;
}

UiPtrArray& AllManagers() { return Lib().managers; }

}  // namespace

// Used by the message loop (paint_manager_notify.cpp).
UiPtrArray& ManagerList() { return AllManagers(); }

// The default font copies the stock GUI font, with the face swapped for the library default.
// SetDefaultFontFace therefore affects only managers constructed after it is called.
CWindowManagerUI::CWindowManagerUI() {
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lf.lfCharSet = DEFAULT_CHARSET;
    if (!Lib().defaultFace.IsEmpty()) {
        // The face field holds 31 characters and the terminator.
        lstrcpynW(lf.lfFaceName, Lib().defaultFace, LF_FACESIZE);
    }
    m_defaultFont.font = CreateFontIndirectW(&lf);
    m_defaultFont.face = lf.lfFaceName;
    // The stock font's lfHeight is negative, a character height, so it is negated. For example, an
    // lfHeight of -12 gives a size of 12.
    m_defaultFont.size = -lf.lfHeight;
    m_defaultFont.bold = lf.lfWeight >= FW_BOLD;
    m_defaultFont.underline = lf.lfUnderline == 1;
    m_defaultFont.italic = lf.lfItalic == 1;
    // The shared pen doubles as a once-only flag. Only the first manager constructed creates it,
    // initialises the common controls and loads msimg32.
    if (!Lib().sharedPen) {
        Lib().sharedPen = CreatePen(PS_SOLID, 1, RGB(220, 0, 0));
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        // msimg32 is looked up by module handle when drawing: load it here.
        LoadSystemLibrary(L"msimg32.dll");
    }
    Gdiplus::GdiplusStartupInput input;
    // Each manager starts GDI+ with its own token. The destructor shuts it down with that token.
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
}

CWindowManagerUI::~CWindowManagerUI() {
    for (int i = 0; i < m_aDelayedCleanup.GetSize(); ++i) delete static_cast<CControlUI*>(m_aDelayedCleanup[i]);
    m_aDelayedCleanup.Empty();
    for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i) delete static_cast<NotifyRecord*>(m_aAsyncNotify[i]);
    m_aAsyncNotify.Empty();
    m_mNameHash.Resize(0);
    // m_pRoot is cleared before the tree is deleted, so code that runs during the deletion sees no
    // root.
    CControlUI* root = m_pRoot;
    m_pRoot = nullptr;
    delete root;
    if (m_defaultFont.font) DeleteObject(m_defaultFont.font);
    m_defaultFont.font = nullptr;
    ClearFonts();
    ClearImages();
    ClearClassDefaults();
    ClearOptionGroups();
    // Timers are stopped before their entries are deleted.
    StopAllTimers();
    // Entries made for an earlier window of this manager are freed too.
    for (int i = 0; i < m_aTimers.GetSize(); ++i) delete static_cast<TimerEntry*>(m_aTimers[i]);
    m_aTimers.Empty();
    if (m_hwndTooltip) DestroyWindow(m_hwndTooltip);
    if (m_hDcOffscreen) {
        if (m_hbmpOffscreenOld) SelectObject(m_hDcOffscreen, m_hbmpOffscreenOld);
        DeleteDC(m_hDcOffscreen);
    }
    if (m_hbmpOffscreen) DeleteObject(m_hbmpOffscreen);
    if (m_hDcPaint) ReleaseDC(m_hWnd, m_hDcPaint);
    // The manager leaves the library-wide list that the message loop walks, so no message reaches
    // it after destruction.
    int index = AllManagers().Find(this);
    if (index >= 0) AllManagers().Remove(index);
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
}

// The window DC taken here is kept for the manager's lifetime and released in the destructor. The
// invalid-area record is reset because nothing has been invalidated for this window yet.
void CWindowManagerUI::Init(HWND window) {
    m_hWnd = window;
    m_rcInvalidSincePaint = UiRect();
    m_hDcPaint = GetDC(window);
    AllManagers().Add(this);
}

// Library-wide settings.

void CWindowManagerUI::SetInstance(HINSTANCE instance) {
    Lib().instance = instance;
    // Setting the instance also registers the shadow window class with it.
    CShadowUI::RegisterShadowClass(instance);
}
HINSTANCE CWindowManagerUI::ModuleInstance() { return Lib().instance; }
void CWindowManagerUI::SetResourceInstance(HINSTANCE instance) { Lib().resourceInstance = instance; }
HINSTANCE CWindowManagerUI::ResourceModule() {
    // Resources come from the module set by SetResourceInstance, or from the main instance when
    // none is set.
    return Lib().resourceInstance ? Lib().resourceInstance : Lib().instance;
}

void CWindowManagerUI::SetResourcePath(const wchar_t* path) {
    Lib().resourcePath = path;
    int n = Lib().resourcePath.GetLength();
    if (n > 0) {
        wchar_t last = Lib().resourcePath.GetAt(n - 1);
        // A separator is appended so that file names can be joined directly. "skin" becomes
        // "skin\\", while an empty path stays empty.
        if (last != L'\\' && last != L'/') Lib().resourcePath += L'\\';
    }
}
const UiString& CWindowManagerUI::ResourceFolder() { return Lib().resourcePath; }

void CWindowManagerUI::SetResourceZip(const wchar_t* name, bool cached) {
    // Repeating the current name and mode does nothing, which keeps an open cached archive open.
    if (Lib().archiveName == name && Lib().archiveCached == cached) return;
    if (Lib().cachedArchive) {
        CloseZip(Lib().cachedArchive);
        Lib().cachedArchive = nullptr;
    }
    Lib().archiveName = name;
    Lib().archiveCached = cached;
    // In cached mode the archive is opened at once, from the resource folder plus the name.
    // SetResourcePath must therefore be called first.
    if (cached) {
        UiString path = Lib().resourcePath;
        path += Lib().archiveName;
        Lib().cachedArchive = OpenZip(path.GetData(), 0, ZIP_FILENAME);
    }
}
const UiString& CWindowManagerUI::ResourceArchiveName() { return Lib().archiveName; }
bool CWindowManagerUI::IsResourceArchiveCached() { return Lib().archiveCached; }
HZIP CWindowManagerUI::CachedResourceArchive() { return Lib().cachedArchive; }
void CWindowManagerUI::SetDefaultFontFace(const wchar_t* face) { Lib().defaultFace = face; }

void CWindowManagerUI::GlobalHslAdjust(short* hue, short* saturation, short* lightness) {
    *hue = 180;
    *saturation = 100;
    *lightness = 100;
}

UiPtrArray* CWindowManagerUI::PluginFactories() { return &Lib().plugins; }

// A negative GetKeyState result means the key is down. Each key that is down sets its own bit.
WORD CWindowManagerUI::KeyStateBits() {
    WORD state = 0;
    if (GetKeyState(VK_CONTROL) < 0) state |= KeyStateControl;
    if (GetKeyState(VK_RBUTTON) < 0) state |= KeyStateRButton;
    if (GetKeyState(VK_LBUTTON) < 0) state |= KeyStateLButton;
    if (GetKeyState(VK_SHIFT) < 0) state |= KeyStateShift;
    if (GetKeyState(VK_MENU) < 0) state |= KeyStateAlt;
    return state;
}

// Window settings.

void CWindowManagerUI::SetStartSize(int cx, int cy) {
    m_szInitWindowSize = UiSize(cx, cy);
    // The window is resized at once only when it exists and no root is attached yet.
    if (!m_pRoot && m_hWnd) SetWindowPos(m_hWnd, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void CWindowManagerUI::SetWindowOpacity(int opacity) {
    // The stored value is clamped: 300 becomes 255 and -5 becomes 0.
    m_nOpacity = opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity);
    if (!m_hWnd) return;
    typedef BOOL(WINAPI * SetLayeredProc)(HWND, COLORREF, BYTE, DWORD);
    // SetLayeredWindowAttributes is looked up at run time. When it is absent, only the stored
    // opacity changes.
    SetLayeredProc setLayered = reinterpret_cast<SetLayeredProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"User32.dll"), "SetLayeredWindowAttributes")));
    if (!setLayered) return;
    LONG style = GetWindowLongW(m_hWnd, GWL_EXSTYLE);
    // A value outside 0..255 drops the layered style, and any other value adds it.
    LONG newStyle = (opacity < 0 || opacity > 255) ? (style & ~WS_EX_LAYERED) : (style | WS_EX_LAYERED);
    if (newStyle != style) SetWindowLongW(m_hWnd, GWL_EXSTYLE, newStyle);
    setLayered(m_hWnd, 0, BYTE(opacity), LWA_ALPHA);
}

void CWindowManagerUI::InvalidateArea(const RECT& rc) {
    // Without a window, InvalidateRect(null) would repaint every window.
    if (!m_hWnd) return;
    // Only the latest rectangle is kept here. It is stored even when the join below finds nothing
    // new.
    m_rcLayeredInvalid = rc;
    // The whole joined rectangle is invalidated, so that all of it is
    // known to be waiting for the paint.
    RECT joined;
    // Suppose the pending area is (0,0,100,100) and rc is (50,50,150,120). The join (0,0,150,120)
    // is invalidated and stored. A later rc of (10,10,20,20) leaves the join unchanged and returns
    // without a call.
    UnionRect(&joined, &m_rcInvalidSincePaint, &rc);
    if (EqualRect(&joined, &m_rcInvalidSincePaint)) return;
    ::InvalidateRect(m_hWnd, &joined, FALSE);
    m_rcInvalidSincePaint = joined;
}

// Shared resources.

bool CWindowManagerUI::SetResourceParent(CWindowManagerUI* parent) {
    if (!parent) {
        m_pParentResourcePM = nullptr;
        return true;
    }
    // The chain above the new parent is walked to refuse a loop. If B's parent is A, then
    // A.SetResourceParent(B) finds A and returns false.
    for (CWindowManagerUI* p = parent; p; p = p->m_pParentResourcePM)
        if (p == this) return false;
    m_pParentResourcePM = parent;
    return true;
}

// The manager at the top of the parent chain owns the colours and the default font for every
// manager below it.
const CWindowManagerUI* CWindowManagerUI::ResourceRoot() const {
    const CWindowManagerUI* p = this;
    while (p->m_pParentResourcePM) p = p->m_pParentResourcePM;
    return p;
}

CWindowManagerUI* CWindowManagerUI::ResourceRoot() {
    CWindowManagerUI* p = this;
    while (p->m_pParentResourcePM) p = p->m_pParentResourcePM;
    return p;
}

// These getters read only the root. A colour set on a manager that has a parent is stored but not
// returned by them.
DWORD CWindowManagerUI::DisabledTextColor() const { return ResourceRoot()->m_dwDisabledColor; }
DWORD CWindowManagerUI::TextColor() const { return ResourceRoot()->m_dwDefaultFontColor; }
DWORD CWindowManagerUI::LinkColor() const { return ResourceRoot()->m_dwLinkColor; }
DWORD CWindowManagerUI::LinkHoverColor() const { return ResourceRoot()->m_dwLinkHoverColor; }
DWORD CWindowManagerUI::SelectedBkColor() const { return ResourceRoot()->m_dwSelectedBkColor; }

const wchar_t* CWindowManagerUI::ClassDefaults(const wchar_t* className) const {
    // Unlike the colours, each level is searched from this manager upward, and the nearest list
    // wins.
    for (const CWindowManagerUI* p = this; p; p = p->m_pParentResourcePM) {
        UiString* list = static_cast<UiString*>(p->m_defaultAttrHash.Find(className));
        if (list) return list->GetData();
    }
    return nullptr;
}

void CWindowManagerUI::AddClassDefaults(const wchar_t* className, const wchar_t* list) {
    // The first list registered for a class is kept, and later ones are ignored. If the insert
    // fails, the copy is freed.
    if (m_defaultAttrHash.Find(className)) return;
    UiString* copy = new UiString(list);
    if (!m_defaultAttrHash.Insert(className, copy)) delete copy;
}

void CWindowManagerUI::ClearClassDefaults() {
    for (int i = 0; i < m_defaultAttrHash.GetSize(); ++i) {
        const wchar_t* key = m_defaultAttrHash.GetAt(i);
        // Slots with no key are skipped.
        if (key) delete static_cast<UiString*>(m_defaultAttrHash.Find(key, false));
    }
    m_defaultAttrHash.RemoveAll();
}

// Fonts.

void CWindowManagerUI::MeasureFont(SkinFontRecord* record) {
    // Measures with the window DC when one is bound, or else with a temporary memory DC. The
    // previously selected object is restored before the DC is given back.
    HDC dc = m_hDcPaint;
    bool own = false;
    if (!dc) {
        dc = CreateCompatibleDC(nullptr);
        own = true;
    }
    HGDIOBJ old = SelectObject(dc, record->font);
    GetTextMetricsW(dc, &record->tm);
    SelectObject(dc, old);
    if (own) DeleteDC(dc);
}

void CWindowManagerUI::ReplaceDefaultFont(const wchar_t* face, int size, bool bold, bool underline, bool italic) {
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lstrcpynW(lf.lfFaceName, face ? face : L"", LF_FACESIZE);
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = -size;
    // Bold adds FW_BOLD to the stock font's weight rather than setting the weight.
    if (bold) lf.lfWeight += FW_BOLD;
    if (underline) lf.lfUnderline = TRUE;
    if (italic) lf.lfItalic = TRUE;
    HFONT font = CreateFontIndirectW(&lf);
    // If creation fails, the old default font stays in place.
    if (!font) return;
    if (m_defaultFont.font) DeleteObject(m_defaultFont.font);
    m_defaultFont.font = font;
    m_defaultFont.face = lf.lfFaceName;
    m_defaultFont.size = size;
    m_defaultFont.bold = bold;
    m_defaultFont.underline = underline;
    m_defaultFont.italic = italic;
    // The metrics are cleared so that DefaultFontRecord measures the font later when no DC is
    // bound yet.
    m_defaultFont.tm = TEXTMETRICW();
    if (m_hDcPaint) MeasureFont(&m_defaultFont);
}

// The font is appended to this manager's list, and its position becomes the index that FontAt and
// FontRecord use. Without a DC it is measured on its first FontRecord lookup.
HFONT CWindowManagerUI::CreateSkinFont(const wchar_t* face, int size, bool bold, bool underline, bool italic) {
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lstrcpynW(lf.lfFaceName, face ? face : L"", LF_FACESIZE);
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = -size;
    lf.lfQuality = CLEARTYPE_QUALITY;
    if (bold) lf.lfWeight += FW_BOLD;
    if (underline) lf.lfUnderline = TRUE;
    if (italic) lf.lfItalic = TRUE;
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) return nullptr;
    SkinFontRecord* record = new SkinFontRecord;
    record->font = font;
    record->face = face;
    record->size = size;
    record->bold = bold;
    record->underline = underline;
    record->italic = italic;
    if (m_hDcPaint) MeasureFont(record);
    // If the record cannot be added, the font and the record are both freed and null is returned.
    if (!m_aFonts.Add(record)) {
        DeleteObject(font);
        delete record;
        return nullptr;
    }
    return font;
}

// A manager that shares another's resources (the combo's drop-down) and has
// no fonts of its own reads that manager's list: the controls it shows refer
// to fonts by their index there.
HFONT CWindowManagerUI::FontAt(int index) {
    if (m_aFonts.IsEmpty() && m_pParentResourcePM) return m_pParentResourcePM->FontAt(index);
    // When no record is at the index, the root's default font is returned.
    SkinFontRecord* record = static_cast<SkinFontRecord*>(m_aFonts.GetAt(index));
    return record ? record->font : DefaultFontRecord()->font;
}

SkinFontRecord* CWindowManagerUI::FontRecord(int index) {
    if (m_aFonts.IsEmpty() && m_pParentResourcePM) return m_pParentResourcePM->FontRecord(index);
    SkinFontRecord* record = static_cast<SkinFontRecord*>(m_aFonts.GetAt(index));
    if (!record) return DefaultFontRecord();
    if (record->tm.tmHeight == 0) MeasureFont(record);
    return record;
}

// Searches this manager and then each parent. An unknown handle yields the default font record.
SkinFontRecord* CWindowManagerUI::FontRecord(HFONT font) {
    for (CWindowManagerUI* p = this; p; p = p->m_pParentResourcePM) {
        for (int i = 0; i < p->m_aFonts.GetSize(); ++i) {
            SkinFontRecord* record = static_cast<SkinFontRecord*>(p->m_aFonts[i]);
            if (record->font == font) {
                if (record->tm.tmHeight == 0) p->MeasureFont(record);
                return record;
            }
        }
    }
    return DefaultFontRecord();
}

// All five values must match, and the face is compared as a string. Nothing is created when no
// font matches, so the caller gets null.
HFONT CWindowManagerUI::LookupFont(const wchar_t* face, int size, bool bold, bool underline, bool italic) {
    for (CWindowManagerUI* p = this; p; p = p->m_pParentResourcePM) {
        for (int i = 0; i < p->m_aFonts.GetSize(); ++i) {
            SkinFontRecord* r = static_cast<SkinFontRecord*>(p->m_aFonts[i]);
            if (r->face == face && r->size == size && r->bold == bold && r->underline == underline &&
                r->italic == italic)
                return r->font;
        }
    }
    return nullptr;
}

SkinFontRecord* CWindowManagerUI::DefaultFontRecord() {
    CWindowManagerUI* root = ResourceRoot();
    // The default font is measured lazily, on the first request that finds its metrics still
    // empty.
    if (root->m_defaultFont.tm.tmHeight == 0) root->MeasureFont(&root->m_defaultFont);
    return &root->m_defaultFont;
}

// Every handle returned by CreateSkinFont is deleted here, so controls must not keep using those
// handles.
void CWindowManagerUI::ClearFonts() {
    for (int i = 0; i < m_aFonts.GetSize(); ++i) {
        SkinFontRecord* record = static_cast<SkinFontRecord*>(m_aFonts[i]);
        DeleteObject(record->font);
        delete record;
    }
    m_aFonts.Empty();
}

// Images.

SkinImage* CWindowManagerUI::ObtainImage(const wchar_t* name, const wchar_t* type, DWORD mask) {
    if (!name || !*name) return nullptr;
    SkinImage* image = static_cast<SkinImage*>(m_mImageHash.Find(name));
    // The second lookup goes straight to the resource root and skips any managers in between. A
    // newly loaded image always goes into this manager's own table.
    if (!image && m_pParentResourcePM) image = static_cast<SkinImage*>(ResourceRoot()->m_mImageHash.Find(name));
    if (!image) {
        LoadImageEntry(name, type, mask);
        image = static_cast<SkinImage*>(m_mImageHash.Find(name));
    }
    return image;
}

SkinImage* CWindowManagerUI::LoadImageEntry(const wchar_t* name, const wchar_t* type, DWORD mask) {
    if (!name || !*name) return nullptr;
    SkinImage* image = nullptr;
    if (type) {
        // With a type, the name must begin with a digit and is read as a resource id. "132" gives
        // id 132, and "132x" also gives 132 because wcstoul stops at the first non-digit.
        if (name[0] < L'0' || name[0] > L'9') return nullptr;
        UINT id = UINT(wcstoul(name, nullptr, 10));
        image = LoadSkinImage(MAKEINTRESOURCEW(id), type, mask);
    } else {
        image = LoadSkinImage(name, nullptr, mask);
    }
    if (!image) return nullptr;
    if (type) image->resourceType = type;
    image->maskColor = mask;
    // If the image cannot be added to the table, it is freed and null is returned.
    if (!m_mImageHash.Insert(name, image)) {
        CRenderKit::FreeSkinImage(image);
        return nullptr;
    }
    return image;
}

void CWindowManagerUI::ClearImages() {
    for (int i = 0; i < m_mImageHash.GetSize(); ++i) {
        const wchar_t* key = m_mImageHash.GetAt(i);
        // Each image is freed through the render kit, and empty slots are skipped.
        if (key) CRenderKit::FreeSkinImage(static_cast<SkinImage*>(m_mImageHash.Find(key, false)));
    }
    m_mImageHash.RemoveAll();
}

}  // namespace SkinUI
