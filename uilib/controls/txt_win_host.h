#pragma once
// The object the windowless rich-text engine of msftedit talks back to: it
// answers the engine's text-host callbacks from the owning rich edit
// control, that control's paint manager, scroll bars and control timers.
#include <windows.h>
#include <richedit.h>
#include <textserv.h>

namespace SkinUI {

class CRichEditUI;
class CWindowManagerUI;

class CTxtWinHost : public ITextHost {
public:
    CTxtWinHost();
    CTxtWinHost(const CTxtWinHost&) = delete;
    CTxtWinHost& operator=(const CTxtWinHost&) = delete;

    // Only the style and the window name (the first text) of the creation
    // parameters are read. False when the engine cannot be had: then no
    // engine is held and the host must simply be released.
    bool Init(CRichEditUI* owner, const CREATESTRUCTW* create);
    ITextServices* GetTextServices() const { return m_pServices; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ITextHost
    HDC TxGetDC() override;
    INT TxReleaseDC(HDC hdc) override;
    WINBOOL TxShowScrollBar(INT bar, WINBOOL show) override;
    WINBOOL TxEnableScrollBar(INT bars, INT arrows) override;
    WINBOOL TxSetScrollRange(INT bar, LONG minPos, INT maxPos, WINBOOL redraw) override;
    WINBOOL TxSetScrollPos(INT bar, INT pos, WINBOOL redraw) override;
    void TxInvalidateRect(LPCRECT rc, WINBOOL mode) override;
    void TxViewChange(WINBOOL update) override;
    WINBOOL TxCreateCaret(HBITMAP bitmap, INT width, INT height) override;
    WINBOOL TxShowCaret(WINBOOL show) override;
    WINBOOL TxSetCaretPos(INT x, INT y) override;
    WINBOOL TxSetTimer(UINT id, UINT timeout) override;
    void TxKillTimer(UINT id) override;
    void TxScrollWindowEx(INT dx, INT dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updateRect,
                          UINT flags) override;
    void TxSetCapture(WINBOOL capture) override;
    void TxSetFocus() override;
    void TxSetCursor(HCURSOR cursor, WINBOOL text) override;
    WINBOOL TxScreenToClient(LPPOINT pt) override;
    WINBOOL TxClientToScreen(LPPOINT pt) override;
    HRESULT TxActivate(LONG* oldState) override;
    HRESULT TxDeactivate(LONG newState) override;
    HRESULT TxGetClientRect(LPRECT rc) override;
    HRESULT TxGetViewInset(LPRECT rc) override;
    HRESULT TxGetCharFormat(const CHARFORMATW** format) override;
    HRESULT TxGetParaFormat(const PARAFORMAT** format) override;
    COLORREF TxGetSysColor(int index) override;
    HRESULT TxGetBackStyle(TXTBACKSTYLE* style) override;
    HRESULT TxGetMaxLength(DWORD* length) override;
    HRESULT TxGetScrollBars(DWORD* bars) override;
    HRESULT TxGetPasswordChar(TCHAR* ch) override;
    HRESULT TxGetAcceleratorPos(LONG* pos) override;
    HRESULT TxGetExtent(LPSIZEL extent) override;
    HRESULT OnTxCharFormatChange(const CHARFORMATW* format) override;
    HRESULT OnTxParaFormatChange(const PARAFORMAT* format) override;
    HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override;
    HRESULT TxNotify(DWORD code, void* data) override;
    HIMC TxImmGetContext() override;
    void TxImmReleaseContext(HIMC context) override;
    HRESULT TxGetSelectionBarWidth(LONG* width) override;

    virtual ~CTxtWinHost();

    // Operations for the control.
    void SetFont(HFONT font);
    void SetColor(DWORD argb);
    void SetMaxLength(int length);
    void SetRichTextFlag(bool on);
    void SetClientRect(const RECT& rc);
    void SetTransparent(bool on);
    bool SetActive();
    void GetControlRect(RECT* rc) const { *rc = m_rcClient; }
    bool IsCaptured() const { return (m_dwState & kStateCaptured) != 0; }
    bool DoSetCursor(const RECT* rc, POINT pt);

    DWORD Style() const { return m_dwStyle; }
    const CHARFORMAT2W& CharFormat() const { return m_cf; }
    const PARAFORMAT2& ParaFormat() const { return m_pf; }
    SIZEL Extent() const { return m_sizelExtent; }

    // Pure black never reaches the engine: 0x000000 reads there as "no
    // colour set" in places, so it becomes the darkest non-zero colour.
    static DWORD AdjustBlack(DWORD color) { return (color & 0x00FFFFFF) == 0 ? color + 1 : color; }

private:
    enum : DWORD {
        kStateWordWrap = 0x2,
        kStateRich = 0x8,
        kStateInPlaceActive = 0x20,
        kStateTransparent = 0x40,
        kStateTimer = 0x80,
        kStateCaptured = 0x100,
    };

    CWindowManagerUI* Manager() const;
    HWND ManagerWindow() const;
    void FillFontFields(HFONT font);
    void InitDefaultCharFormat(HFONT font);
    void Changed(DWORD mask, DWORD bits);

    CRichEditUI* m_pOwner = nullptr;
    LONG m_cRef = 0;
    ITextServices* m_pServices = nullptr;
    DWORD m_dwStyle = 0;
    DWORD m_dwState = 0;
    LONG m_lSelBarWidth = 0;
    LONG m_cchTextMost = 32767;
    RECT m_rcClient = {0, 0, 0, 0};
    SIZEL m_sizelExtent = {0, 0};
    CHARFORMAT2W m_cf;
    PARAFORMAT2 m_pf;
    LONG m_laccelpos = -1;
    wchar_t m_chPasswordChar = 0;
};

// Builds and initialises a host; null when the engine cannot be had.
CTxtWinHost* CreateHost(CRichEditUI* owner, const CREATESTRUCTW* create);

}  // namespace SkinUI
