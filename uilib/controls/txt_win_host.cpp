/*
 * Hosts the windowless rich text engine for a CRichEditUI, acting as the ITextHost the engine
 * calls back and passing those calls on to the owning control and its window manager. Init builds
 * the default character and paragraph formats and the style and state bits, loads the engine, and
 * takes its text services interface. The setters then change host fields and report the change
 * through OnTxPropertyBitsChange, and the engine reads the new values back through the TxGet
 * methods. Drawing context, caret, timers, capture, scroll bars and invalidation are answered from
 * the manager and the owner; a layered-painting manager supplies its own caret. The object is
 * reference counted from one and deletes itself at zero; its destructor deactivates and releases
 * the services.
 */
#include "txt_win_host.h"
#include "rich_edit_ui.h"
#include "paint_manager.h"
#include "scroll_bar_ui.h"
#include "render_kit.h"
#include "system_library.h"
#include <cstring>

namespace SkinUI {

namespace {

// Own copies: mingw declares these identifiers but no import library of the
// cross toolchain defines them.
const IID kIidTextServices = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
// QueryInterface answers to this identifier, so the engine can obtain this object as its
// ITextHost.
const IID kIidTextHost = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

// Used whenever a length of zero or less is asked for.
const LONG kDefaultMaxLength = 32767;
// HIMETRIC units, hundredths of a millimetre, of which an inch holds 2540; the extent given to the
// engine is measured in them.
const LONG kHimetricPerInch = 2540;

// Dots per inch of the paint DC; a manager without a window has none, so
// the screen answers (and 96 when even that fails, never a zero divisor).
int DotsPerInch(HDC dc, int axis) {
    int dpi = dc ? GetDeviceCaps(dc, axis) : 0;
    if (dpi <= 0) {
        HDC screen = GetDC(nullptr);
        if (screen) {
            dpi = GetDeviceCaps(screen, axis);
            ReleaseDC(nullptr, screen);
        }
    }
    // No path returns 0, so callers can divide by the result.
    return dpi > 0 ? dpi : 96;
}

}  // namespace

CTxtWinHost::CTxtWinHost() {
    memset(&m_cf, 0, sizeof(m_cf));
    memset(&m_pf, 0, sizeof(m_pf));
}

CTxtWinHost::~CTxtWinHost() {
    // Services exist only after a successful Init. The engine is deactivated before its interface
    // is released.
    if (m_pServices) {
        m_pServices->OnTxInPlaceDeactivate();
        m_pServices->Release();
    }
}

// Without an owner there is no manager, and each caller then falls back to a null handle or to no
// action.
CWindowManagerUI* CTxtWinHost::Manager() const { return m_pOwner ? m_pOwner->GetManager() : nullptr; }

HWND CTxtWinHost::ManagerWindow() const {
    CWindowManagerUI* pm = Manager();
    return pm ? pm->GetWindowHandle() : nullptr;
}

CTxtWinHost* CreateHost(CRichEditUI* owner, const CREATESTRUCTW* create) {
    CTxtWinHost* host = new CTxtWinHost;
    // On any Init failure the caller gets null and the host is gone.
    if (!host->Init(owner, create)) {
        delete host;
        return nullptr;
    }
    return host;
}

bool CTxtWinHost::Init(CRichEditUI* owner, const CREATESTRUCTW* create) {
    m_pOwner = owner;
    // The count starts at 1 for the creator; the engine takes its own references through
    // QueryInterface.
    m_cRef = 1;
    // These defaults are set before the engine exists, so Changed does nothing yet, and the engine
    // later reads the values through the TxGet methods.
    InitDefaultCharFormat(nullptr);
    memset(&m_pf, 0, sizeof(m_pf));
    m_pf.cbSize = sizeof(PARAFORMAT2);
    m_pf.dwMask = PFM_ALL;
    m_pf.wAlignment = PFA_LEFT;
    m_pf.cTabCount = 1;
    // 720 twips, at 1440 to the inch, puts a single tab stop every half inch.
    m_pf.rgxTabs[0] = 720;

    // Multiline is only the default: a create struct replaces the whole style.
    m_dwStyle = ES_MULTILINE;
    if (owner->IsRich()) m_dwState |= kStateRich;
    else m_dwState &= ~kStateRich;
    SetMaxLength(owner->GetMaxChar());
    if (create) {
        m_dwStyle = DWORD(create->style);
        // Words wrap only when neither automatic horizontal scrolling nor a horizontal scroll bar
        // is asked for.
        if (!(m_dwStyle & (ES_AUTOHSCROLL | WS_HSCROLL))) m_dwState |= kStateWordWrap;
    }
    // The engine masks the text only with a character to draw in its place.
    m_chPasswordChar = (m_dwStyle & ES_PASSWORD) ? L'*' : 0;
    // When both are set, centring wins over right alignment.
    if (m_dwStyle & ES_CENTER) m_pf.wAlignment = PFA_CENTER;
    else if (m_dwStyle & ES_RIGHT) m_pf.wAlignment = PFA_RIGHT;
    m_dwState |= kStateInPlaceActive;

    // The engine stays loaded for the process: objects it hands out (the
    // clipboard's data among them) may outlive this host.
    HMODULE engine = LoadSystemLibrary(L"msftedit.dll");
    if (!engine) return false;
    PCreateTextServices createServices =
        reinterpret_cast<PCreateTextServices>(reinterpret_cast<void*>(GetProcAddress(engine, "CreateTextServices")));
    if (!createServices) return false;
    IUnknown* unknown = nullptr;
    // The host passes itself to the engine; the IUnknown it gets back is released after the query,
    // so only m_pServices keeps a reference.
    if (FAILED(createServices(nullptr, this, &unknown)) || !unknown) return false;
    HRESULT hr = unknown->QueryInterface(kIidTextServices, reinterpret_cast<void**>(&m_pServices));
    unknown->Release();
    if (FAILED(hr) || !m_pServices) {
        m_pServices = nullptr;
        return false;
    }
    // Sent again now that the services exist; the earlier call during setup could only store the
    // value.
    SetMaxLength(m_cchTextMost);
    // The create name is the initial text; if setting it fails, Init fails and the destructor
    // later releases the services.
    if (create && create->lpszName && FAILED(m_pServices->TxSetText(create->lpszName))) return false;
    return true;
}

void CTxtWinHost::FillFontFields(HFONT font) {
    LOGFONTW lf = {};
    // A null font leaves the structure zeroed: height 0, regular weight, empty face name.
    if (font) GetObjectW(font, sizeof(lf), &lf);
    CWindowManagerUI* pm = Manager();
    const int dpiY = DotsPerInch(pm ? pm->PaintDc() : nullptr, LOGPIXELSY);
    // A negative lfHeight is a character height in pixels, turned here into twips: -16 at 96 dpi
    // gives 16 * 1440 / 96 = 240 twips, which is 12 points.
    m_cf.yHeight = lf.lfHeight * -1440 / dpiY;
    m_cf.yOffset = 0;
    m_cf.dwEffects = 0;
    if (lf.lfWeight >= FW_BOLD) m_cf.dwEffects |= CFE_BOLD;
    if (lf.lfItalic) m_cf.dwEffects |= CFE_ITALIC;
    if (lf.lfUnderline) m_cf.dwEffects |= CFE_UNDERLINE;
    m_cf.bCharSet = lf.lfCharSet;
    m_cf.bPitchAndFamily = lf.lfPitchAndFamily;
    // At most LF_FACESIZE - 1 characters are copied, and the last slot is set to 0 so the name
    // always ends.
    wcsncpy(m_cf.szFaceName, lf.lfFaceName, LF_FACESIZE - 1);
    m_cf.szFaceName[LF_FACESIZE - 1] = 0;
}

void CTxtWinHost::InitDefaultCharFormat(HFONT font) {
    CWindowManagerUI* pm = Manager();
    // The owner's font index is resolved through the manager; without a manager the font stays
    // null.
    if (!font && pm) font = pm->FontAt(m_pOwner->GetFont());
    DWORD color = m_pOwner->GetTextColor();
    if (pm && pm->IsLayeredPainting()) color = AdjustBlack(color);
    memset(&m_cf, 0, sizeof(m_cf));
    m_cf.cbSize = sizeof(CHARFORMAT2W);
    m_cf.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    m_cf.crTextColor = ArgbToColorRef(color);
    FillFontFields(font);
}

void CTxtWinHost::Changed(DWORD mask, DWORD bits) {
    // Before the services exist this is a no-op; the host fields still change.
    if (m_pServices) m_pServices->OnTxPropertyBitsChange(mask, bits);
}

void CTxtWinHost::SetFont(HFONT font) {
    // A null font is ignored and the current format stays.
    if (!font) return;
    FillFontFields(font);
    Changed(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetColor(DWORD argb) {
    m_cf.crTextColor = ArgbToColorRef(AdjustBlack(argb));
    Changed(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetMaxLength(int length) {
    m_cchTextMost = length <= 0 ? kDefaultMaxLength : length;
    Changed(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
    // The engine is told by message as well: Wine's does not read the limit
    // back on the change bit alone.
    LRESULT ignored = 0;
    if (m_pServices) m_pServices->TxSendMessage(EM_EXLIMITTEXT, 0, m_cchTextMost, &ignored);
}

void CTxtWinHost::SetRichTextFlag(bool on) {
    if (on) m_dwState |= kStateRich;
    else m_dwState &= ~kStateRich;
    // The mask names the bit and the second argument carries its new value: the bit when on, 0
    // when off.
    Changed(TXTBIT_RICHTEXT, on ? TXTBIT_RICHTEXT : 0);
}

void CTxtWinHost::SetClientRect(const RECT& rc) {
    m_rcClient = rc;
    CWindowManagerUI* pm = Manager();
    HDC dc = pm ? pm->PaintDc() : nullptr;
    // Pixels become HIMETRIC: 200 px at 96 dpi gives MulDiv(200, 2540, 96) = 5292, since MulDiv
    // rounds 5291.67.
    m_sizelExtent.cx = MulDiv(rc.right - rc.left, kHimetricPerInch, DotsPerInch(dc, LOGPIXELSX));
    m_sizelExtent.cy = MulDiv(rc.bottom - rc.top, kHimetricPerInch, DotsPerInch(dc, LOGPIXELSY));
    Changed(TXTBIT_EXTENTCHANGE, TXTBIT_EXTENTCHANGE);
}

void CTxtWinHost::SetTransparent(bool on) {
    if (on) m_dwState |= kStateTransparent;
    else m_dwState &= ~kStateTransparent;
    // The change bit only says the back style changed; the engine reads the new value through
    // TxGetBackStyle.
    Changed(TXTBIT_BACKSTYLECHANGE, 0);
}

bool CTxtWinHost::SetActive() {
    if (!m_pServices) return false;
    m_dwState |= kStateInPlaceActive;
    if (FAILED(m_pServices->OnTxInPlaceActivate(nullptr))) {
        // The flag is cleared again on failure, so it follows the result of the activation.
        m_dwState &= ~kStateInPlaceActive;
        return false;
    }
    return true;
}

bool CTxtWinHost::DoSetCursor(const RECT* rc, POINT pt) {
    const RECT* area = rc ? rc : &m_rcClient;
    if (!PtInRect(area, pt) || !m_pServices) return false;
    CWindowManagerUI* pm = Manager();
    // A client rect is passed only when the engine is not in-place active or when the caller gave
    // an explicit rect.
    const RECT* client = ((m_dwState & kStateInPlaceActive) && !rc) ? nullptr : area;
    m_pServices->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, pm ? pm->PaintDc() : nullptr, nullptr, client,
                               pt.x, pt.y);
    return true;
}

// IUnknown

HRESULT CTxtWinHost::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    // Both identifiers give the same ITextHost pointer, counted once.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIidTextHost)) {
        AddRef();
        *object = static_cast<ITextHost*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CTxtWinHost::AddRef() { return ULONG(++m_cRef); }

ULONG CTxtWinHost::Release() {
    LONG count = --m_cRef;
    // The count is read into a local first, because the object may be deleted.
    if (count == 0) delete this;
    return ULONG(count);
}

// ITextHost

HDC CTxtWinHost::TxGetDC() {
    CWindowManagerUI* pm = Manager();
    return pm ? pm->PaintDc() : nullptr;
}

// The manager owns the DC, so nothing is released here; 1 reports success.
INT CTxtWinHost::TxReleaseDC(HDC) { return 1; }

WINBOOL CTxtWinHost::TxShowScrollBar(INT bar, WINBOOL show) {
    CScrollBarUI* vertical = m_pOwner->GetVerticalScrollBar();
    CScrollBarUI* horizontal = m_pOwner->GetHorizontalScrollBar();
    if ((bar == SB_VERT || bar == SB_BOTH) && vertical) vertical->SetVisible(show == TRUE);
    if ((bar == SB_HORZ || bar == SB_BOTH) && horizontal) horizontal->SetVisible(show == TRUE);
    return TRUE;
}

WINBOOL CTxtWinHost::TxEnableScrollBar(INT bars, INT arrows) {
    // Any arrow state other than both disabled leaves the bar shown.
    const bool shown = arrows != ESB_DISABLE_BOTH;
    if (bars == SB_VERT) {
        // The other bar's argument is whether that bar exists now, so it is kept as it is.
        m_pOwner->EnableScrollBar(true, m_pOwner->GetHorizontalScrollBar() != nullptr);
        m_pOwner->GetVerticalScrollBar()->SetVisible(shown);
    } else if (bars == SB_HORZ) {
        m_pOwner->EnableScrollBar(m_pOwner->GetVerticalScrollBar() != nullptr, true);
        m_pOwner->GetHorizontalScrollBar()->SetVisible(shown);
    } else if (bars == SB_BOTH) {
        m_pOwner->EnableScrollBar(true, true);
        m_pOwner->GetVerticalScrollBar()->SetVisible(shown);
        m_pOwner->GetHorizontalScrollBar()->SetVisible(shown);
    }
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollRange(INT bar, LONG minPos, INT maxPos, WINBOOL) {
    CScrollBarUI* target = nullptr;
    // The range is what lies beyond the visible page: content from 0 to 500 in a client 200 high
    // gives 300, while 0 or less hides the bar.
    LONG range = maxPos - minPos;
    if (bar == SB_VERT) {
        target = m_pOwner->GetVerticalScrollBar();
        range -= m_rcClient.bottom - m_rcClient.top;
    } else if (bar == SB_HORZ) {
        target = m_pOwner->GetHorizontalScrollBar();
        range -= m_rcClient.right - m_rcClient.left;
    }
    // Bars other than vertical and horizontal are ignored, yet TRUE is still returned.
    if (!target) return TRUE;
    if (range > 0) {
        target->SetVisible(true);
        target->SetScrollRange(int(range));
    } else {
        target->SetVisible(false);
    }
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollPos(INT bar, INT pos, WINBOOL) {
    CScrollBarUI* target = bar == SB_VERT ? m_pOwner->GetVerticalScrollBar()
                           : bar == SB_HORZ ? m_pOwner->GetHorizontalScrollBar()
                                            : nullptr;
    if (target) target->SetScrollPos(pos);
    return TRUE;
}

void CTxtWinHost::TxInvalidateRect(LPCRECT rc, WINBOOL) {
    CWindowManagerUI* pm = Manager();
    // A null rect means the whole client area.
    if (pm) pm->InvalidateArea(rc ? *rc : m_rcClient);
}

void CTxtWinHost::TxViewChange(WINBOOL) {
    // The owner decides whether the view change needs a redraw.
    if (m_pOwner->OnTxViewChanged()) m_pOwner->Invalidate();
}

WINBOOL CTxtWinHost::TxCreateCaret(HBITMAP bitmap, INT width, INT height) {
    CWindowManagerUI* pm = Manager();
    if (!pm) return FALSE;
    // With layered painting, the manager's own caret replaces the window's system caret.
    if (pm->IsLayeredPainting()) return pm->MakeCaret(bitmap, width, height);
    return ::CreateCaret(pm->GetWindowHandle(), bitmap, width, height);
}

WINBOOL CTxtWinHost::TxShowCaret(WINBOOL show) {
    CWindowManagerUI* pm = Manager();
    if (!pm) return FALSE;
    if (!pm->IsLayeredPainting()) return show ? ::ShowCaret(pm->GetWindowHandle()) : ::HideCaret(pm->GetWindowHandle());
    // A focused owner that is read-only, hidden or disabled keeps the caret off, whatever the
    // engine asks, and the answer is still TRUE.
    if (pm->FocusedControl() == m_pOwner &&
        (m_pOwner->IsReadOnly() || !(m_pOwner->IsVisible() && m_pOwner->IsEnabled()))) {
        pm->EnableCaret(false);
        return TRUE;
    }
    return pm->EnableCaret(show == TRUE);
}

WINBOOL CTxtWinHost::TxSetCaretPos(INT x, INT y) {
    CWindowManagerUI* pm = Manager();
    if (!pm) return FALSE;
    if (pm->IsLayeredPainting()) pm->MoveCaret(m_pOwner, x, y);
    else ::SetCaretPos(x, y);
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetTimer(UINT id, UINT timeout) {
    CWindowManagerUI* pm = Manager();
    if (!pm) return FALSE;
    // The flag only marks that some timer runs; killing any id clears it.
    m_dwState |= kStateTimer;
    // The engine re-arms a running timer with a new period: restart it
    // rather than refuse.
    pm->StopControlTimer(m_pOwner, id);
    return pm->StartControlTimer(m_pOwner, id, timeout);
}

void CTxtWinHost::TxKillTimer(UINT id) {
    CWindowManagerUI* pm = Manager();
    if (pm) pm->StopControlTimer(m_pOwner, id);
    m_dwState &= ~kStateTimer;
}

void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}

void CTxtWinHost::TxSetCapture(WINBOOL capture) {
    HWND window = ManagerWindow();
    // The state flag follows the request even when there is no window to capture.
    if (capture) {
        if (window) ::SetCapture(window);
        m_dwState |= kStateCaptured;
    } else {
        ::ReleaseCapture();
        m_dwState &= ~kStateCaptured;
    }
}

void CTxtWinHost::TxSetFocus() { m_pOwner->SetFocus(); }

void CTxtWinHost::TxSetCursor(HCURSOR cursor, WINBOOL) { ::SetCursor(cursor); }

// Without a manager window the handle is null.
WINBOOL CTxtWinHost::TxScreenToClient(LPPOINT pt) { return ::ScreenToClient(ManagerWindow(), pt); }

WINBOOL CTxtWinHost::TxClientToScreen(LPPOINT pt) { return ::ClientToScreen(ManagerWindow(), pt); }

// Activation and deactivation are accepted without any action.
HRESULT CTxtWinHost::TxActivate(LONG*) { return S_OK; }

HRESULT CTxtWinHost::TxDeactivate(LONG) { return S_OK; }

HRESULT CTxtWinHost::TxGetClientRect(LPRECT rc) {
    *rc = m_rcClient;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT rc) {
    // An empty inset lets the text fill the whole client rect.
    SetRectEmpty(rc);
    return S_OK;
}

// The stored CHARFORMAT2W begins with the CHARFORMATW layout, and its cbSize tells the engine the
// structure is the larger one; the paragraph format works the same way.
HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** format) {
    *format = reinterpret_cast<const CHARFORMATW*>(&m_cf);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** format) {
    *format = reinterpret_cast<const PARAFORMAT*>(&m_pf);
    return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int index) { return COLORREF(AdjustBlack(GetSysColor(index))); }

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* style) {
    *style = (m_dwState & kStateTransparent) ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* length) {
    *length = DWORD(m_cchTextMost);
    return S_OK;
}

// Only the scroll-related style bits are reported.
HRESULT CTxtWinHost::TxGetScrollBars(DWORD* bars) {
    *bars = m_dwStyle & (WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* ch) {
    *ch = m_chPasswordChar;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* pos) {
    *pos = m_laccelpos;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL extent) {
    *extent = m_sizelExtent;
    return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW*) { return S_OK; }

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT*) { return S_OK; }

HRESULT CTxtWinHost::TxGetPropertyBits(DWORD mask, DWORD* bits) {
    // The bits are rebuilt from the style and state on every call and masked to what the engine
    // asked for; selection is hidden unless ES_NOHIDESEL is set.
    DWORD value = 0;
    if (m_dwState & kStateRich) value |= TXTBIT_RICHTEXT;
    if (m_dwStyle & ES_MULTILINE) value |= TXTBIT_MULTILINE;
    if (m_dwStyle & ES_READONLY) value |= TXTBIT_READONLY;
    if (m_dwStyle & ES_PASSWORD) value |= TXTBIT_USEPASSWORD;
    if (!(m_dwStyle & ES_NOHIDESEL)) value |= TXTBIT_HIDESELECTION;
    if (m_dwState & kStateWordWrap) value |= TXTBIT_WORDWRAP;
    *bits = value & mask;
    return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD code, void* data) {
    if (code == EN_REQUESTRESIZE && data) {
        const REQRESIZE* request = static_cast<const REQRESIZE*>(data);
        // The top-left corner stays and the requested size is added: a request of {0,0,300,40}
        // with the client at (10,20) gives {10,20,310,60}.
        RECT rc = {m_rcClient.left, m_rcClient.top, m_rcClient.left + request->rc.right,
                   m_rcClient.top + request->rc.bottom};
        SetClientRect(rc);
    }
    // Every notification reaches the owner, resize requests included.
    m_pOwner->OnTxNotify(code, data);
    return S_OK;
}

// No input method context is supplied.
HIMC CTxtWinHost::TxImmGetContext() { return nullptr; }

void CTxtWinHost::TxImmReleaseContext(HIMC) {}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* width) {
    *width = m_lSelBarWidth;
    return S_OK;
}

}  // namespace SkinUI
