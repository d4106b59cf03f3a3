#pragma once
// The per-window centre of the UI library: binds the library to one window,
// owns the control tree, fonts, images and default attribute lists, routes
// input to controls, paints, and delivers notifications to listeners.
#include <windows.h>
#include <commctrl.h>
#include "ui_string.h"
#include "ui_ptr_array.h"
#include "ui_string_map.h"
#include "ui_rect.h"
#include "ui_event.h"
#include "notify_record.h"
#include "render_kit.h"
#include "window_wnd.h"
#include "window_shadow.h"
#include "zip_access.h"

namespace SkinUI {

class CControlUI;

struct SkinFontRecord {
    HFONT font = nullptr;
    UiString face;
    int size = 0;
    bool bold = false;
    bool underline = false;
    bool italic = false;
    TEXTMETRICW tm = {};
};

// Filters that may take a message before it is translated and dispatched;
// 0 means the message was consumed.
class ITranslateAccelerator {
public:
    virtual ~ITranslateAccelerator() {}
    virtual LRESULT TranslateAccelerator(MSG* msg) = 0;
};

typedef CControlUI* (*PluginFactoryProc)(const wchar_t* tag);

// Private message that carries delayed deletions of controls.
const UINT kMsgDelayedCleanup = 0x8001;
// Window messages reflected to native child windows are message + this.
const UINT kReflectOffset = 0x2000;
const UINT_PTR kCaretTimerId = 241;

class CWindowManagerUI {
public:
    CWindowManagerUI();
    ~CWindowManagerUI();
    CWindowManagerUI(const CWindowManagerUI&) = delete;
    CWindowManagerUI& operator=(const CWindowManagerUI&) = delete;

    // Binding.
    void Init(HWND window);
    HWND GetWindowHandle() const { return m_hWnd; }
    HDC PaintDc() const { return m_hDcPaint; }
    CControlUI* RootControl() const { return m_pRoot; }

    // Library-wide settings.
    static void SetInstance(HINSTANCE instance);
    static HINSTANCE ModuleInstance();
    static void SetResourceInstance(HINSTANCE instance);
    static HINSTANCE ResourceModule();
    static void SetResourcePath(const wchar_t* path);
    static const UiString& ResourceFolder();
    static void SetResourceZip(const wchar_t* name, bool cached = false);
    static const UiString& ResourceArchiveName();
    static bool IsResourceArchiveCached();
    static HZIP CachedResourceArchive();
    static void SetDefaultFontFace(const wchar_t* face);
    static void GlobalHslAdjust(short* hue, short* saturation, short* lightness);
    static UiPtrArray* PluginFactories();
    static WORD KeyStateBits();

    // Window settings.
    void SetStartSize(int cx, int cy);
    UiSize StartSize() const { return m_szInitWindowSize; }
    void SetResizeBorders(const RECT& rc) { m_rcSizeBox = rc; }
    UiRect ResizeBorders() const { return m_rcSizeBox; }
    void SetCaptionArea(const RECT& rc) { m_rcCaption = rc; }
    UiRect CaptionArea() const { return m_rcCaption; }
    void SetCornerRounding(int cx, int cy) { m_szRoundCorner = UiSize(cx, cy); }
    UiSize CornerRounding() const { return m_szRoundCorner; }
    void SetMinTrackSize(int cx, int cy) { m_szMinWindow = UiSize(cx, cy); }
    UiSize MinTrackSize() const { return m_szMinWindow; }
    void SetMaxTrackSize(int cx, int cy) { m_szMaxWindow = UiSize(cx, cy); }
    UiSize MaxTrackSize() const { return m_szMaxWindow; }
    void SetWindowOpacity(int opacity);
    int WindowOpacity() const { return m_nOpacity; }
    void SetLayeredPainting(bool on) { m_bLayered = on; }
    bool IsLayeredPainting() const { return m_bLayered; }
    void SetGdiplusTextMode(bool on) { m_bGdiplusText = on; }
    bool IsGdiplusTextMode() const { return m_bGdiplusText; }
    void SetOffscreenPainting(bool on) { m_bOffscreen = on; }
    CShadowUI* WindowShadow() { return &m_shadow; }
    void RequestLayout() { m_bUpdateNeeded = true; }
    bool IsLayoutNeeded() const { return m_bUpdateNeeded; }
    void InvalidateArea(const RECT& rc);
    UiPoint LastMousePoint() const { return m_ptLastMouse; }

    // Shared resources.
    bool SetResourceParent(CWindowManagerUI* parent);
    CWindowManagerUI* ResourceParent() const { return m_pParentResourcePM; }
    DWORD DisabledTextColor() const;
    DWORD TextColor() const;
    DWORD LinkColor() const;
    DWORD LinkHoverColor() const;
    DWORD SelectedBkColor() const;
    void SetDisabledTextColor(DWORD c) { m_dwDisabledColor = c; }
    void SetTextColor(DWORD c) { m_dwDefaultFontColor = c; }
    void SetLinkColor(DWORD c) { m_dwLinkColor = c; }
    void SetLinkHoverColor(DWORD c) { m_dwLinkHoverColor = c; }
    void SetSelectedBkColor(DWORD c) { m_dwSelectedBkColor = c; }
    const wchar_t* ClassDefaults(const wchar_t* className) const;
    void AddClassDefaults(const wchar_t* className, const wchar_t* list);
    void ClearClassDefaults();

    // Fonts.
    void ReplaceDefaultFont(const wchar_t* face, int size, bool bold, bool underline, bool italic);
    HFONT CreateSkinFont(const wchar_t* face, int size, bool bold, bool underline, bool italic);
    HFONT FontAt(int index);
    int FontCount() const { return m_aFonts.GetSize(); }
    SkinFontRecord* FontRecord(int index);
    SkinFontRecord* FontRecord(HFONT font);
    HFONT LookupFont(const wchar_t* face, int size, bool bold, bool underline, bool italic);
    SkinFontRecord* DefaultFontRecord();
    void ClearFonts();

    // Images.
    SkinImage* ObtainImage(const wchar_t* name, const wchar_t* type = nullptr, DWORD mask = 0);
    SkinImage* LoadImageEntry(const wchar_t* name, const wchar_t* type = nullptr, DWORD mask = 0);
    void ClearImages();

    // Message handling.
    bool HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool PreHandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    CControlUI* ControlAtPoint(POINT pt) const;
    // Lays the tree out when needed and paints it into hdc (the paint path
    // without a window DC: tests and print-outs).
    void PaintTreeTo(HDC hdc, const RECT& rc);

    // Notifications.
    void AddNotifier(INotifyUI* listener);
    bool RemoveNotifier(INotifyUI* listener);
    void SendNotification(CControlUI* sender, const wchar_t* type, WPARAM wParam = 0, LPARAM lParam = 0,
                          bool async = false);
    void SendNotifyRecord(NotifyRecord& record, bool async = false);
    void EnableVirtualWindowNames(bool on) { m_bUsedVirtualWnd = on; }

    // Focus and caret.
    CControlUI* FocusedControl() const { return m_pFocus; }
    void SetFocusControl(CControlUI* control);
    void DeferFocusTo(CControlUI* control);
    bool MoveFocusByTab(bool forward);
    bool IsFocusNeeded() const { return m_bFocusNeeded; }
    bool MakeCaret(HBITMAP bitmap, int width, int height);
    bool EnableCaret(bool show);
    bool MoveCaret(CControlUI* control, int x, int y);
    CControlUI* HotControl() const { return m_pEventHover; }
    CControlUI* CapturedControl() const { return m_pEventClick; }
    // Ends a press before its release: the platform capture and the captured
    // control both go, so the release (which may reach another window, such
    // as a native child that the press opened) is not waited for.
    void ReleaseMouseCapture();

    // Timers.
    bool StartControlTimer(CControlUI* control, UINT key, UINT period);
    bool StopControlTimer(CControlUI* control, UINT key);
    void StopControlTimers(CControlUI* control);
    void StopAllTimers();

    // Controls by name, the tree.
    CControlUI* FindControl(const wchar_t* name) const;
    bool AttachRoot(CControlUI* root);
    bool BindControlTree(CControlUI* control, CControlUI* parent);
    void ForgetControl(CControlUI* control);
    void DeferControlDeletion(CControlUI* control);
    bool AddPostPaint(CControlUI* control);
    bool RemovePostPaint(CControlUI* control);

    // Filters.
    bool AddMessageFilter(IMessageFilterUI* filter);
    bool RemoveMessageFilter(IMessageFilterUI* filter);
    bool AddPreMessageFilter(IMessageFilterUI* filter);
    bool RemovePreMessageFilter(IMessageFilterUI* filter);
    bool AddAcceleratorFilter(ITranslateAccelerator* filter);
    bool RemoveAcceleratorFilter(ITranslateAccelerator* filter);
    bool RunAcceleratorFilters(MSG* msg);

    // Option groups.
    bool JoinOptionGroup(const wchar_t* group, CControlUI* control);
    UiPtrArray* OptionGroupMembers(const wchar_t* group) const;
    void LeaveOptionGroup(const wchar_t* group, CControlUI* control);
    void ClearOptionGroups();

    // The message loop.
    static void RunMessageLoop();
    static bool PreTranslateMessage(const MSG* msg);

private:
    struct TimerEntry {
        CControlUI* control;
        UINT key;
        HWND window;
        UINT id;
        bool stopped;
    };

    void DeliverQueuedNotifications();
    // Sends "killfocus" to the focused control (next: who takes the focus)
    // and clears the focus.
    void DropFocus(CControlUI* next);
    void DeliverNotification(NotifyRecord& record);
    void PaintTree(HDC hdc, const RECT& rc);
    void LayoutTree(const RECT& client);
    void PaintCaret(HDC hdc, const RECT& rc);
    bool IsTimerIdInUse(UINT id) const;
    const CWindowManagerUI* ResourceRoot() const;
    CWindowManagerUI* ResourceRoot();
    void MeasureFont(SkinFontRecord* record);
    void HandleMouseMove(POINT pt);
    // A button press at the point of lParam: the control there becomes the
    // captured control, optionally takes the focus, and gets the event.
    void PressControl(int eventType, bool takeFocus, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    int m_nOpacity = 255;
    HDC m_hDcPaint = nullptr;
    HDC m_hDcOffscreen = nullptr;
    HBITMAP m_hbmpOffscreen = nullptr;
    HBITMAP m_hbmpOffscreenOld = nullptr;
    DWORD* m_pOffscreenBits = nullptr;
    SIZE m_szOffscreen = {0, 0};
    UiRect m_rcLayeredInvalid;
    // What this manager has invalidated since the last paint: a bulk change
    // invalidates the same area thousands of times, and each InvalidateRect
    // is a round trip to the window system.
    UiRect m_rcInvalidSincePaint;
    bool m_bFullRepaintPending = false;
    HWND m_hwndTooltip = nullptr;
    TOOLINFOW m_toolTip = {};
    UiRect m_rcCaret;
    bool m_bCaretShown = false;
    bool m_bCaretEnabled = false;
    CControlUI* m_pCaretOwner = nullptr;
    CShadowUI m_shadow;
    bool m_bGdiplusText = false;
    ULONG_PTR m_gdiplusToken = 0;
    CControlUI* m_pRoot = nullptr;
    CControlUI* m_pFocus = nullptr;
    CControlUI* m_pFocusTarget = nullptr;  // the control SetFocusControl is moving to
    CControlUI* m_pEventHover = nullptr;
    CControlUI* m_pEventClick = nullptr;
    CControlUI* m_pEventKey = nullptr;
    UiPoint m_ptLastMouse;
    UiSize m_szMinWindow;
    UiSize m_szMaxWindow;
    UiSize m_szInitWindowSize;
    UiRect m_rcSizeBox;
    UiRect m_rcCaption;
    UiSize m_szRoundCorner;
    UINT m_uTimerID = 0x1000;
    bool m_bFirstLayout = true;
    bool m_bUpdateNeeded = false;
    bool m_bFocusNeeded = false;
    bool m_bOffscreen = true;
    bool m_bLayered = false;
    bool m_bMouseTracking = false;
    bool m_bMouseCapture = false;
    bool m_bUsedVirtualWnd = false;
    UiPtrArray m_aNotifiers;
    UiPtrArray m_aTimers;
    UiPtrArray m_aPreMessageFilters;
    UiPtrArray m_aMessageFilters;
    UiPtrArray m_aPostPaintControls;
    UiPtrArray m_aDelayedCleanup;
    UiPtrArray m_aAsyncNotify;
    UiPtrArray m_aNotifyInFlight;  // records being delivered right now (not owned)
    UiPtrArray m_aTranslateAccelerators;
    UiStringMap m_mNameHash;
    UiStringMap m_mOptionGroup;
    CWindowManagerUI* m_pParentResourcePM = nullptr;
    DWORD m_dwDisabledColor = 0xFFA7A6AA;
    DWORD m_dwDefaultFontColor = 0xFF000001;
    DWORD m_dwLinkColor = 0xFF0000FF;
    DWORD m_dwLinkHoverColor = 0xFFD3215F;
    DWORD m_dwSelectedBkColor = 0xFFBAE4FF;
    SkinFontRecord m_defaultFont;
    UiPtrArray m_aFonts;
    UiStringMap m_mImageHash;
    UiStringMap m_defaultAttrHash;
};

}  // namespace SkinUI
