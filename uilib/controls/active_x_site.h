/*
 * Declares the container side of an embedded ActiveX object: the client site with its windowless
 * and windowed in-place, control, object-with-site and container interfaces; the child window for
 * a windowed object; the in-place frame; and a one-object enumerator. The three COM classes count
 * their own references from 1 and delete themselves at zero behind a protected destructor, so they
 * are made with new and let go only through Release. A site belongs to one CActiveXUI, which as a
 * friend sets the site's view object directly and cuts the link with Detach.
 */
#pragma once
// The container side of an embedded ActiveX control: the client site with
// its in-place, control, object-with-site and container interfaces, the
// child window of a windowed control, the in-place frame and the
// container's one-object enumerator.
#include <ole2.h>
#include <ocidl.h>
#include "window_wnd.h"

namespace SkinUI {

class CActiveXUI;
class CActiveXCtrl;

// A plain child window laid over a windowed object's rectangle. It keeps a pointer to its site,
// which the site clears through DetachSite before destroying the window, and it deletes itself in
// OnFinalMessage.
class CActiveXWnd : public CWindowWnd {
public:
    // Null when the window cannot be created.
    static CActiveXWnd* Open(CActiveXCtrl* site, HWND parent);
    // The site is going away: the window must not reach it any more.
    void DetachSite() { m_pOwner = nullptr; }

    const wchar_t* GetWindowClassName() const override;
    UINT GetClassStyle() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

private:
    void DoVerb(LONG verb);
    CActiveXCtrl* m_pOwner = nullptr;
};

// One site per created object. Besides any references the object takes, the site carries one for
// its owner. The Is... accessors expose the state the activation callbacks keep, which the owner
// reads when placing, painting and filtering messages.
class CActiveXCtrl : public IOleClientSite,
                     public IOleInPlaceSiteWindowless,
                     public IOleControlSite,
                     public IObjectWithSite,
                     public IOleContainer {
    friend class CActiveXUI;
    friend class CActiveXWnd;

public:
    explicit CActiveXCtrl(CActiveXUI* owner);
    CActiveXCtrl(const CActiveXCtrl&) = delete;
    CActiveXCtrl& operator=(const CActiveXCtrl&) = delete;

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IObjectWithSite
    STDMETHOD(SetSite)(IUnknown* site) override;
    STDMETHOD(GetSite)(REFIID riid, void** site) override;

    // IOleClientSite
    STDMETHOD(SaveObject)() override;
    STDMETHOD(GetMoniker)(DWORD assign, DWORD which, IMoniker** moniker) override;
    STDMETHOD(GetContainer)(IOleContainer** container) override;
    STDMETHOD(ShowObject)() override;
    STDMETHOD(OnShowWindow)(BOOL show) override;
    STDMETHOD(RequestNewObjectLayout)() override;

    // IOleInPlaceSiteWindowless
    STDMETHOD(CanWindowlessActivate)() override;
    STDMETHOD(GetCapture)() override;
    STDMETHOD(SetCapture)(BOOL capture) override;
    STDMETHOD(GetFocus)() override;
    STDMETHOD(SetFocus)(BOOL focus) override;
    STDMETHOD(GetDC)(LPCRECT rc, DWORD flags, HDC* dc) override;
    STDMETHOD(ReleaseDC)(HDC dc) override;
    STDMETHOD(InvalidateRect)(LPCRECT rc, BOOL erase) override;
    STDMETHOD(InvalidateRgn)(HRGN region, BOOL erase) override;
    STDMETHOD(ScrollRect)(INT dx, INT dy, LPCRECT scroll, LPCRECT clip) override;
    STDMETHOD(AdjustRect)(LPRECT rc) override;
    STDMETHOD(OnDefWindowMessage)(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // IOleInPlaceSiteEx
    STDMETHOD(OnInPlaceActivateEx)(BOOL* noRedraw, DWORD flags) override;
    STDMETHOD(OnInPlaceDeactivateEx)(BOOL noRedraw) override;
    STDMETHOD(RequestUIActivate)() override;

    // IOleInPlaceSite
    STDMETHOD(CanInPlaceActivate)() override;
    STDMETHOD(OnInPlaceActivate)() override;
    STDMETHOD(OnUIActivate)() override;
    STDMETHOD(GetWindowContext)(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    STDMETHOD(Scroll)(SIZE extent) override;
    STDMETHOD(OnUIDeactivate)(BOOL undoable) override;
    STDMETHOD(OnInPlaceDeactivate)() override;
    STDMETHOD(DiscardUndoState)() override;
    STDMETHOD(DeactivateAndUndo)() override;
    STDMETHOD(OnPosRectChange)(LPCRECT rc) override;

    // IOleWindow
    STDMETHOD(GetWindow)(HWND* window) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;

    // IOleControlSite
    STDMETHOD(OnControlInfoChanged)() override;
    STDMETHOD(LockInPlaceActive)(BOOL lock) override;
    STDMETHOD(GetExtendedControl)(IDispatch** dispatch) override;
    STDMETHOD(TransformCoords)(POINTL* himetric, POINTF* container, DWORD flags) override;
    STDMETHOD(TranslateAccelerator)(MSG* msg, DWORD modifiers) override;
    STDMETHOD(OnFocus)(BOOL focus) override;
    STDMETHOD(ShowPropertyFrame)() override;

    // IOleContainer
    STDMETHOD(EnumObjects)(DWORD flags, IEnumUnknown** enumerator) override;
    STDMETHOD(LockContainer)(BOOL lock) override;

    // IParseDisplayName
    STDMETHOD(ParseDisplayName)(IBindCtx* context, LPOLESTR name, ULONG* eaten, IMoniker** moniker) override;

    bool IsWindowless() const { return m_bWindowless; }
    bool IsInPlaceActive() const { return m_bInPlaceActive; }
    bool IsUIActivated() const { return m_bUIActivated; }
    bool IsCaptured() const { return m_bCaptured; }
    bool HasFocus() const { return m_bFocused; }
    IViewObject* ViewObject() const { return m_pViewObject; }
    IOleInPlaceObject* InPlaceObject() const { return m_pInPlaceObject; }
    HWND ChildWindow() const;

    // The owner lets go: the site answers E_UNEXPECTED from now on and holds
    // nothing of the object, so an object that still holds the site does
    // not keep itself (and its module) alive through it.
    void Detach();

protected:
    // Protected, so only Release deletes a site.
    virtual ~CActiveXCtrl();
    HRESULT CreateActiveXWnd();
    void DestroyChildWindow();
    // The control's rectangle, moved to the origin for a windowed control.
    RECT ObjectRect() const;

    // Starts at 1, the reference of the owner that made the site.
    LONG m_dwRef = 1;
    CActiveXUI* m_pOwner;
    // Child window of a windowed activation; null while windowless or inactive.
    CActiveXWnd* m_pWindow = nullptr;
    // Set through IObjectWithSite::SetSite and held until the destructor.
    IUnknown* m_pUnkSite = nullptr;
    // Set by the owner at creation; DoPaint and ShowObject draw through it.
    IViewObject* m_pViewObject = nullptr;
    // Queried as IOleInPlaceObjectWindowless while windowless.
    IOleInPlaceObject* m_pInPlaceObject = nullptr;
    bool m_bLocked = false;
    // True while OleLockRunning holds the object; cleared at deactivation after unlocking.
    bool m_bLockedRunning = false;
    bool m_bFocused = false;
    // Set by SetCapture; while true, FilterMessage passes mouse input on without hit-testing.
    bool m_bCaptured = false;
    bool m_bUIActivated = false;
    // Set by OnInPlaceActivateEx from its result and cleared by deactivation and Detach;
    // FilterMessage forwards nothing while it is false.
    bool m_bInPlaceActive = false;
    // Starts true, so before any activation ObjectRect keeps the control's absolute coordinates.
    bool m_bWindowless = true;
};

// A minimal in-place frame: menus, status text and modeless changes are accepted and ignored,
// border space is refused and accelerators are never translated.
class CActiveXFrameWnd : public IOleInPlaceFrame {
public:
    explicit CActiveXFrameWnd(CActiveXUI* owner);

    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    STDMETHOD(InsertMenus)(HMENU menu, LPOLEMENUGROUPWIDTHS widths) override;
    STDMETHOD(SetMenu)(HMENU menu, HOLEMENU shared, HWND activeObject) override;
    STDMETHOD(RemoveMenus)(HMENU menu) override;
    STDMETHOD(SetStatusText)(LPCOLESTR text) override;
    STDMETHOD(EnableModeless)(BOOL enable) override;
    STDMETHOD(TranslateAccelerator)(LPMSG msg, WORD id) override;

    STDMETHOD(GetBorder)(LPRECT border) override;
    STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS widths) override;
    STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS widths) override;
    STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject* object, LPCOLESTR name) override;

    STDMETHOD(GetWindow)(HWND* window) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;

    IOleInPlaceActiveObject* ActiveObject() const { return m_pActiveObject; }

protected:
    virtual ~CActiveXFrameWnd();

    LONG m_dwRef = 1;
    CActiveXUI* m_pOwner;
    // Holds a reference on the last object passed to SetActiveObject.
    IOleInPlaceActiveObject* m_pActiveObject = nullptr;
};

// Enumerates the container's single object.
class CActiveXEnum : public IEnumUnknown {
public:
    explicit CActiveXEnum(IUnknown* object);

    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(Next)(ULONG count, IUnknown** objects, ULONG* fetched) override;
    STDMETHOD(Skip)(ULONG count) override;
    STDMETHOD(Reset)() override;
    STDMETHOD(Clone)(IEnumUnknown** out) override;

protected:
    virtual ~CActiveXEnum();

    // Counts Next calls and skips since Reset; only the first position yields the object.
    LONG m_iPos = 0;
    LONG m_dwRef = 1;
    IUnknown* m_pUnk;
};

}  // namespace SkinUI
