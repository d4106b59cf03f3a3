/*
 * Hosts one ActiveX object for a CActiveXUI. CActiveXCtrl is the site the object calls back into,
 * CActiveXWnd is the child window made for a windowed object, CActiveXFrameWnd is the frame handed
 * out by GetWindowContext, and CActiveXEnum enumerates the one object. The site reads its owner's
 * fields directly (m_pUnk, m_pManager, m_bFilterAdded) and writes m_hwndHost itself: the manager's
 * window while windowless, its own child window otherwise. Site methods that use the owner check
 * it first, and most of them answer E_UNEXPECTED once Detach has cleared it. The site and its
 * child window point at each other, and each side clears the other's pointer before either goes
 * away.
 */
#include "active_x_site.h"
#include "active_x_ui.h"
#include "paint_manager.h"

namespace SkinUI {

// The child window of a windowed control.

CActiveXWnd* CActiveXWnd::Open(CActiveXCtrl* site, HWND parent) {
    // The window is created with zero size; the owner's SetPos later moves it over the control's
    // rectangle.
    CActiveXWnd* window = new CActiveXWnd;
    window->m_pOwner = site;
    if (!window->Create(parent, L"UIActiveX", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, 0,
                        nullptr)) {
        // No window exists that could reach OnFinalMessage, so the object is deleted here.
        delete window;
        return nullptr;
    }
    return window;
}

const wchar_t* CActiveXWnd::GetWindowClassName() const { return L"ActiveXWnd"; }
UINT CActiveXWnd::GetClassStyle() const { return 0; }

// Clears the site's pointer only if it still names this window. DestroyChildWindow has already
// cleared it and detached the site, so in that case m_pOwner is null and nothing is touched.
void CActiveXWnd::OnFinalMessage(HWND) {
    if (m_pOwner && m_pOwner->m_pWindow == this) m_pOwner->m_pWindow = nullptr;
    delete this;
}

// Runs a verb on the owner's object over the control's rectangle, with the site as client site and
// this window as parent. Does nothing once the site or the object is gone.
void CActiveXWnd::DoVerb(LONG verb) {
    if (!m_pOwner || !m_pOwner->m_pOwner || !m_pOwner->m_pOwner->m_pUnk) return;
    IOleObject* object = m_pOwner->m_pOwner->m_pUnk;
    RECT rc = m_pOwner->m_pOwner->GetPos();
    object->DoVerb(verb, nullptr, static_cast<IOleClientSite*>(m_pOwner), 0, m_hWnd, &rc);
}

LRESULT CActiveXWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A window whose site has detached gets only the default handling.
    if (!m_pOwner) return CWindowWnd::HandleMessage(message, wParam, lParam);
    switch (message) {
    // Focus arriving at the window UI-activates the object unless it is already UI-active.
    case WM_SETFOCUS:
        m_pOwner->m_bFocused = true;
        if (!m_pOwner->m_bUIActivated) DoVerb(OLEIVERB_UIACTIVATE);
        break;
    case WM_KILLFOCUS:
        m_pOwner->m_bFocused = false;
        break;
    // Validates the update region without drawing, so the message is not sent again; the object
    // draws its own content.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        ::BeginPaint(m_hWnd, &ps);
        ::EndPaint(m_hWnd, &ps);
        return 1;
    }
    // While a view object exists, the background is left unerased.
    case WM_ERASEBKGND:
        if (m_pOwner->m_pViewObject) return 1;
        break;
    // A click activates the object in place unless it reports OLEMISC_NOUIACTIVATE. A missing
    // object or that flag returns 0 at once.
    case WM_MOUSEACTIVATE: {
        IOleObject* object = m_pOwner->m_pOwner ? m_pOwner->m_pOwner->m_pUnk : nullptr;
        if (!object) return 0;
        DWORD status = 0;
        object->GetMiscStatus(DVASPECT_CONTENT, &status);
        if (status & OLEMISC_NOUIACTIVATE) return 0;
        if (!m_pOwner->m_bInPlaceActive) DoVerb(OLEIVERB_INPLACEACTIVATE);
        break;
    }
    // Returned as handled so that default handling does not pass the wheel on to the parent
    // window.
    case WM_MOUSEWHEEL:
        return 0;
    default:
        break;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

// The client site.

CActiveXCtrl::CActiveXCtrl(CActiveXUI* owner) : m_pOwner(owner) {}

// Runs only when Release reaches zero. The child window is detached and destroyed first; then the
// interfaces still held are dropped.
CActiveXCtrl::~CActiveXCtrl() {
    DestroyChildWindow();
    if (m_pUnkSite) m_pUnkSite->Release();
    if (m_pViewObject) m_pViewObject->Release();
    if (m_pInPlaceObject) m_pInPlaceObject->Release();
}

// m_pWindow is cleared and the window detached before it is destroyed, so OnFinalMessage finds
// nothing to clear. A window without a live handle cannot reach OnFinalMessage and is deleted
// here.
void CActiveXCtrl::DestroyChildWindow() {
    if (!m_pWindow) return;
    CActiveXWnd* window = m_pWindow;
    m_pWindow = nullptr;
    window->DetachSite();
    HWND hwnd = window->GetWindowHandle();
    if (hwnd && ::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    else delete window;
}

// m_pUnkSite is kept until the destructor. Every in-place interface and the child window go now.
void CActiveXCtrl::Detach() {
    m_pOwner = nullptr;
    m_bInPlaceActive = false;
    if (m_pViewObject) {
        m_pViewObject->Release();
        m_pViewObject = nullptr;
    }
    if (m_pInPlaceObject) {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    DestroyChildWindow();
}

HWND CActiveXCtrl::ChildWindow() const { return m_pWindow ? m_pWindow->GetWindowHandle() : nullptr; }

// Example: a control at (10,20)-(110,70) gives (0,0)-(100,50) when windowed, since the object then
// sits in a child window covering that rectangle. A windowless object keeps the manager window's
// coordinates. With no owner the rectangle is empty.
RECT CActiveXCtrl::ObjectRect() const {
    RECT rc = m_pOwner ? static_cast<RECT>(m_pOwner->GetPos()) : RECT{0, 0, 0, 0};
    if (!m_bWindowless) ::OffsetRect(&rc, -rc.left, -rc.top);
    return rc;
}

// IUnknown and the whole in-place site chain share the IOleInPlaceSiteWindowless pointer, so every
// IUnknown query yields the same identity. IParseDisplayName is answered through IOleContainer,
// which derives from it.
STDMETHODIMP CActiveXCtrl::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IOleInPlaceSiteWindowless || riid == IID_IOleInPlaceSiteEx ||
        riid == IID_IOleInPlaceSite || riid == IID_IOleWindow)
        *object = static_cast<IOleInPlaceSiteWindowless*>(this);
    else if (riid == IID_IOleClientSite)
        *object = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleControlSite)
        *object = static_cast<IOleControlSite*>(this);
    else if (riid == IID_IObjectWithSite)
        *object = static_cast<IObjectWithSite*>(this);
    else if (riid == IID_IOleContainer || riid == IID_IParseDisplayName)
        *object = static_cast<IOleContainer*>(this);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// m_dwRef starts at 1 for the creator. Release deletes the site at zero and returns the count
// left.
STDMETHODIMP_(ULONG) CActiveXCtrl::AddRef() { return ULONG(++m_dwRef); }

STDMETHODIMP_(ULONG) CActiveXCtrl::Release() {
    LONG count = --m_dwRef;
    if (count == 0) delete this;
    return ULONG(count);
}

// The new site is AddRef'd before the old one is released, so passing the same pointer again never
// drops it to zero.
STDMETHODIMP CActiveXCtrl::SetSite(IUnknown* site) {
    if (site) site->AddRef();
    if (m_pUnkSite) m_pUnkSite->Release();
    m_pUnkSite = site;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetSite(REFIID riid, void** site) {
    if (!site) return E_POINTER;
    *site = nullptr;
    if (!m_pUnkSite) return E_FAIL;
    return m_pUnkSite->QueryInterface(riid, site);
}

STDMETHODIMP CActiveXCtrl::SaveObject() { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

// The outer site's container is preferred. The site answers as the container itself when there is
// no outer site or it has no IOleContainer.
STDMETHODIMP CActiveXCtrl::GetContainer(IOleContainer** container) {
    if (!container) return E_POINTER;
    *container = nullptr;
    HRESULT hr = E_NOTIMPL;
    if (m_pUnkSite) hr = m_pUnkSite->QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(container));
    if (FAILED(hr)) hr = QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(container));
    return hr;
}

STDMETHODIMP CActiveXCtrl::ShowObject() {
    if (!m_pOwner) return E_UNEXPECTED;
    // GetDC of no window is the whole screen's: never draw there.
    HDC dc = m_pOwner->m_hwndHost ? ::GetDC(m_pOwner->m_hwndHost) : nullptr;
    if (!dc) return E_FAIL;
    // Draws at the control's position, in the host window's coordinates.
    if (m_pViewObject) {
        RECT rc = m_pOwner->GetPos();
        RECTL bounds = {rc.left, rc.top, rc.right, rc.bottom};
        m_pViewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, &bounds, nullptr, 0);
    }
    ::ReleaseDC(m_pOwner->m_hwndHost, dc);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnShowWindow(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::RequestNewObjectLayout() { return E_NOTIMPL; }

// Windowless activation is always offered; OnInPlaceActivateEx falls back to a child window when
// the object cannot take it.
STDMETHODIMP CActiveXCtrl::CanWindowlessActivate() { return S_OK; }

STDMETHODIMP CActiveXCtrl::GetCapture() {
    if (!m_pOwner) return E_UNEXPECTED;
    return m_bCaptured ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetCapture(BOOL capture) {
    if (!m_pOwner) return E_UNEXPECTED;
    // GetCapture reports this flag, and FilterMessage skips hit-testing while it is set, so
    // captured mouse input reaches the object wherever the pointer is.
    m_bCaptured = capture == TRUE;
    if (m_bCaptured) ::SetCapture(m_pOwner->m_hwndHost);
    else ::ReleaseCapture();
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetFocus() {
    if (!m_pOwner) return E_UNEXPECTED;
    return m_bFocused ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetFocus(BOOL focus) {
    if (!m_pOwner) return E_UNEXPECTED;
    // Taking focus moves the owner control's focus there; the flag follows the argument either
    // way.
    if (focus) m_pOwner->SetFocus();
    m_bFocused = focus == TRUE;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetDC(LPCRECT, DWORD flags, HDC* dc) {
    if (!dc) return E_POINTER;
    *dc = nullptr;
    if (!m_pOwner) return E_UNEXPECTED;
    if (m_pOwner->m_hwndHost) *dc = ::GetDC(m_pOwner->m_hwndHost);
    if (!*dc) return E_FAIL;
    // OLEDC_PAINTBKGND fills the object's rectangle with the system window colour first;
    // COLOR_WINDOW + 1 is the system-colour brush form.
    if (flags & OLEDC_PAINTBKGND) {
        RECT rc = ObjectRect();
        ::FillRect(*dc, &rc, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ReleaseDC(HDC dc) {
    if (!m_pOwner) return E_UNEXPECTED;
    ::ReleaseDC(m_pOwner->m_hwndHost, dc);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::InvalidateRect(LPCRECT rc, BOOL erase) {
    if (!m_pOwner) return E_UNEXPECTED;
    // With no host window the call fails.
    if (!m_pOwner->m_hwndHost) return E_FAIL;
    return ::InvalidateRect(m_pOwner->m_hwndHost, rc, erase) ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::InvalidateRgn(HRGN region, BOOL erase) {
    if (!m_pOwner) return E_UNEXPECTED;
    return ::InvalidateRgn(m_pOwner->m_hwndHost, region, erase) ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::ScrollRect(INT, INT, LPCRECT, LPCRECT) { return S_OK; }
STDMETHODIMP CActiveXCtrl::AdjustRect(LPRECT) { return S_OK; }

STDMETHODIMP CActiveXCtrl::OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (!m_pOwner) return E_UNEXPECTED;
    // Default processing runs on the host window. S_OK is returned in every case, and the result
    // is passed back when a pointer is given.
    LRESULT r = ::DefWindowProcW(m_pOwner->m_hwndHost, message, wParam, lParam);
    if (result) *result = r;
    return S_OK;
}

// Locks the object running once, drops any earlier in-place object, then tries windowless
// activation when ACTIVATE_WINDOWLESS is set. On success the host becomes the manager's window and
// the owner is added once as a message filter, so that FilterMessage forwards input. hr starts at
// E_FAIL, so a child window is made and IOleInPlaceObject queried in two cases: when the flag is
// absent (OnInPlaceActivate passes 0) and when the object lacks the windowless interface.
// m_bInPlaceActive ends as the final hr's success.
STDMETHODIMP CActiveXCtrl::OnInPlaceActivateEx(BOOL*, DWORD flags) {
    if (!m_pOwner || !m_pOwner->m_pUnk) return E_UNEXPECTED;
    if (!m_bLockedRunning) m_bLockedRunning = SUCCEEDED(::OleLockRunning(m_pOwner->m_pUnk, TRUE, FALSE));
    HRESULT hr = E_FAIL;
    if (m_pInPlaceObject) {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    if (flags & ACTIVATE_WINDOWLESS) {
        m_bWindowless = true;
        hr = m_pOwner->m_pUnk->QueryInterface(IID_IOleInPlaceObjectWindowless,
                                              reinterpret_cast<void**>(&m_pInPlaceObject));
        if (SUCCEEDED(hr) && m_pInPlaceObject) {
            m_pOwner->m_hwndHost = m_pOwner->m_pManager ? m_pOwner->m_pManager->GetWindowHandle() : nullptr;
            if (m_pOwner->m_pManager && !m_pOwner->m_bFilterAdded)
                m_pOwner->m_bFilterAdded = m_pOwner->m_pManager->AddMessageFilter(m_pOwner);
        } else {
            m_pInPlaceObject = nullptr;
        }
    }
    if (FAILED(hr)) {
        m_bWindowless = false;
        hr = CreateActiveXWnd();
        if (FAILED(hr)) return hr;
        hr = m_pOwner->m_pUnk->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlaceObject));
        if (FAILED(hr)) m_pInPlaceObject = nullptr;
    }
    // The rectangles come from ObjectRect: origin-based inside the child window, absolute in the
    // manager's window.
    if (m_pInPlaceObject) {
        RECT rc = ObjectRect();
        m_pInPlaceObject->SetObjectRects(&rc, &rc);
    }
    m_bInPlaceActive = SUCCEEDED(hr);
    return hr;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivateEx(BOOL) {
    // The in-place object and child window are both dropped, so the next activation starts from
    // neither.
    m_bInPlaceActive = false;
    if (m_pInPlaceObject) {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    DestroyChildWindow();
    // The running lock taken at activation would keep the object alive for
    // ever.
    if (m_bLockedRunning && m_pOwner && m_pOwner->m_pUnk) ::OleLockRunning(m_pOwner->m_pUnk, FALSE, FALSE);
    m_bLockedRunning = false;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::RequestUIActivate() { return S_OK; }
STDMETHODIMP CActiveXCtrl::CanInPlaceActivate() { return S_OK; }
STDMETHODIMP CActiveXCtrl::OnInPlaceActivate() { return OnInPlaceActivateEx(nullptr, 0); }

STDMETHODIMP CActiveXCtrl::OnUIActivate() {
    m_bUIActivated = true;
    return S_OK;
}

// The position is the child window's client area when windowed, otherwise the control's rectangle,
// and the clip is the same rectangle. Each call hands the caller a new frame carrying its single
// reference, and no document window.
STDMETHODIMP CActiveXCtrl::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                            LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
    if (!frame || !document || !position || !clip || !info) return E_POINTER;
    *frame = nullptr;
    *document = nullptr;
    if (!m_pOwner) return E_UNEXPECTED;
    if (m_pWindow) {
        ::GetClientRect(m_pWindow->GetWindowHandle(), position);
    } else {
        *position = m_pOwner->GetPos();
    }
    *clip = *position;
    *frame = new CActiveXFrameWnd(m_pOwner);
    // Frame info: a plain frame window with one empty accelerator entry; the
    // one table serves every site of the process.
    static HACCEL table = nullptr;
    // Made on first use and kept for the life of the process.
    if (!table) {
        ACCEL accel = {0, 0, 0};
        table = ::CreateAcceleratorTableW(&accel, 1);
    }
    info->cb = sizeof(OLEINPLACEFRAMEINFO);
    info->fMDIApp = FALSE;
    info->hwndFrame = m_pOwner->m_pManager ? m_pOwner->m_pManager->GetWindowHandle() : nullptr;
    info->haccel = table;
    info->cAccelEntries = 1;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::Scroll(SIZE) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::OnUIDeactivate(BOOL) {
    m_bUIActivated = false;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivate() { return OnInPlaceDeactivateEx(TRUE); }
STDMETHODIMP CActiveXCtrl::DiscardUndoState() { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::DeactivateAndUndo() { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::OnPosRectChange(LPCRECT) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = nullptr;
    if (!m_pOwner) return E_UNEXPECTED;
    // An object that asks for a window before any activation gets a child window made on the spot.
    // After windowless activation, the manager's window is returned.
    if (!m_pOwner->m_hwndHost) CreateActiveXWnd();
    if (!m_pOwner->m_hwndHost) return E_FAIL;
    *window = m_pOwner->m_hwndHost;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ContextSensitiveHelp(BOOL) { return S_OK; }
STDMETHODIMP CActiveXCtrl::OnControlInfoChanged() { return S_OK; }

STDMETHODIMP CActiveXCtrl::LockInPlaceActive(BOOL lock) {
    // Only records the lock.
    m_bLocked = lock != FALSE;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetExtendedControl(IDispatch** dispatch) {
    if (!dispatch) return E_POINTER;
    *dispatch = nullptr;
    if (!m_pOwner || !m_pOwner->m_pUnk) return E_UNEXPECTED;
    // The object's own IDispatch stands in for an extended control. Any failure becomes
    // E_UNEXPECTED, with the out pointer left null.
    HRESULT hr = m_pOwner->m_pUnk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch));
    if (FAILED(hr)) {
        *dispatch = nullptr;
        return E_UNEXPECTED;
    }
    return hr;
}

STDMETHODIMP CActiveXCtrl::TransformCoords(POINTL*, POINTF*, DWORD) { return S_OK; }
STDMETHODIMP CActiveXCtrl::TranslateAccelerator(MSG*, DWORD) { return S_FALSE; }

STDMETHODIMP CActiveXCtrl::OnFocus(BOOL focus) {
    m_bFocused = focus == TRUE;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ShowPropertyFrame() { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::EnumObjects(DWORD, IEnumUnknown** enumerator) {
    if (!enumerator) return E_POINTER;
    *enumerator = nullptr;
    if (!m_pOwner || !m_pOwner->m_pUnk) return E_UNEXPECTED;
    *enumerator = new CActiveXEnum(m_pOwner->m_pUnk);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::LockContainer(BOOL) { return S_OK; }

STDMETHODIMP CActiveXCtrl::ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) { return E_NOTIMPL; }

// An existing window is kept. The manager must already have a window to parent the child, and the
// child's handle becomes the owner's host.
HRESULT CActiveXCtrl::CreateActiveXWnd() {
    if (m_pWindow) return S_OK;
    if (!m_pOwner || !m_pOwner->m_pManager || !m_pOwner->m_pManager->GetWindowHandle()) return E_FAIL;
    m_pWindow = CActiveXWnd::Open(this, m_pOwner->m_pManager->GetWindowHandle());
    if (!m_pWindow) return E_FAIL;
    m_pOwner->m_hwndHost = m_pWindow->GetWindowHandle();
    return S_OK;
}

// The in-place frame.

CActiveXFrameWnd::CActiveXFrameWnd(CActiveXUI* owner) : m_pOwner(owner) {}

CActiveXFrameWnd::~CActiveXFrameWnd() {
    // Lets go of the active object last given through SetActiveObject.
    if (m_pActiveObject) m_pActiveObject->Release();
}

STDMETHODIMP CActiveXFrameWnd::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IOleWindow || riid == IID_IOleInPlaceUIWindow ||
        riid == IID_IOleInPlaceFrame) {
        *object = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CActiveXFrameWnd::AddRef() { return ULONG(++m_dwRef); }

STDMETHODIMP_(ULONG) CActiveXFrameWnd::Release() {
    LONG count = --m_dwRef;
    if (count == 0) delete this;
    return ULONG(count);
}

STDMETHODIMP CActiveXFrameWnd::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::RemoveMenus(HMENU) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::SetStatusText(LPCOLESTR) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::EnableModeless(BOOL) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }
STDMETHODIMP CActiveXFrameWnd::GetBorder(LPRECT) { return S_OK; }
// Border space is refused, so the object gets no toolbar space in the frame.
STDMETHODIMP CActiveXFrameWnd::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
STDMETHODIMP CActiveXFrameWnd::SetBorderSpace(LPCBORDERWIDTHS) { return S_OK; }

// The new object is AddRef'd before the old one is released, as in SetSite.
STDMETHODIMP CActiveXFrameWnd::SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) {
    if (object) object->AddRef();
    if (m_pActiveObject) m_pActiveObject->Release();
    m_pActiveObject = object;
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = nullptr;
    // The frame's window is the manager's window.
    if (!m_pOwner || !m_pOwner->GetManager()) return E_UNEXPECTED;
    *window = m_pOwner->GetManager()->GetWindowHandle();
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::ContextSensitiveHelp(BOOL) { return S_OK; }

// The enumerator.

CActiveXEnum::CActiveXEnum(IUnknown* object) : m_pUnk(object) {
    if (m_pUnk) m_pUnk->AddRef();
}

CActiveXEnum::~CActiveXEnum() {
    if (m_pUnk) m_pUnk->Release();
}

STDMETHODIMP CActiveXEnum::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IEnumUnknown) {
        *object = static_cast<IEnumUnknown*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CActiveXEnum::AddRef() { return ULONG(++m_dwRef); }

STDMETHODIMP_(ULONG) CActiveXEnum::Release() {
    LONG count = --m_dwRef;
    if (count == 0) delete this;
    return ULONG(count);
}

// count is ignored, so at most one object comes out per call. m_iPos counts calls since Reset: the
// first call (0 to 1) yields the object with a new reference, while the second (to 2) and every
// later call give S_FALSE.
STDMETHODIMP CActiveXEnum::Next(ULONG, IUnknown** objects, ULONG* fetched) {
    if (fetched) *fetched = 0;
    if (!objects) return E_POINTER;
    if (++m_iPos > 1 || !m_pUnk) return S_FALSE;
    *objects = m_pUnk;
    m_pUnk->AddRef();
    if (fetched) *fetched = 1;
    return S_OK;
}

// Skip(1) after Reset moves m_iPos to 1, so the next call to Next gives S_FALSE.
STDMETHODIMP CActiveXEnum::Skip(ULONG count) {
    m_iPos += LONG(count);
    return S_OK;
}

STDMETHODIMP CActiveXEnum::Reset() {
    m_iPos = 0;
    return S_OK;
}

STDMETHODIMP CActiveXEnum::Clone(IEnumUnknown** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

}  // namespace SkinUI
