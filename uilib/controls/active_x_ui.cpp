/*
 * Creates an ActiveX object from a CLSID or ProgID, places it over the control's rectangle and
 * routes painting and input to it. DoCreateControl makes the object (from a module beside the
 * program, else through COM), builds a CActiveXCtrl site, and initialises and activates the object
 * in place. SetPos keeps the object's extent and rectangles in step, creating it on first
 * placement when that has not been tried. A windowless object is painted by DoPaint and gets input
 * through FilterMessage; a windowed one lives in the site's child window, which SetPos moves and
 * SetVisible shows or hides. ReleaseControl takes everything down in an order the site's callbacks
 * rely on.
 */
#include "active_x_ui.h"
#include "active_x_site.h"
#include "paint_manager.h"
#include <windowsx.h>
#include <cwchar>

namespace SkinUI {

namespace {

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }
bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// HIMETRIC (0.01 mm) from screen pixels.
SIZEL PixelsToHimetric(int cx, int cy) {
    HDC screen = ::GetDC(nullptr);
    int dpiX = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    int dpiY = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    // MulDiv rounds: 200 px at 96 dpi gives 2540 * 200 / 96 = 5291.67, so 5292. A missing screen
    // DC or a zero dpi falls back to 96.
    SIZEL size = {MulDiv(2540, cx, dpiX > 0 ? dpiX : 96), MulDiv(2540, cy, dpiY > 0 ? dpiY : 96)};
    return size;
}

}  // namespace

// Starts with no CLSID, so nothing is created until one is set.
CActiveXUI::CActiveXUI() : m_clsid(GUID_NULL) {}

CActiveXUI::~CActiveXUI() { CActiveXUI::ReleaseControl(); }

const wchar_t* CActiveXUI::GetClass() const { return L"ActiveXUI"; }

void* CActiveXUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"ActiveX") == 0) return this;
    return CControlUI::GetInterface(name);
}

// GUID_NULL is refused and leaves the current object alone. A new CLSID clears m_bCreated; the
// object is made now unless creation is delayed, in which case the next SetPos makes it.
bool CActiveXUI::SetCLSID(REFCLSID clsid) {
    if (IsEqualCLSID(clsid, GUID_NULL)) return false;
    m_clsid = clsid;
    m_bCreated = false;
    if (!m_bDelayCreate) DoCreateControl();
    return true;
}

// Turning the delay off when a CLSID is set but nothing has been made creates the object at once.
// Every other change only records the flag.
void CActiveXUI::SetDelayCreate(bool on) {
    if (m_bDelayCreate == on) return;
    if (!on && !m_bCreated && !IsEqualCLSID(m_clsid, GUID_NULL)) {
        m_bDelayCreate = on;
        DoCreateControl();
        return;
    }
    m_bDelayCreate = on;
}

void CActiveXUI::SetModuleName(const wchar_t* name) {
    m_sModuleName = name;
}

HRESULT CActiveXUI::GetControl(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!m_pUnk) return E_PENDING;
    return m_pUnk->QueryInterface(iid, out);
}

void CActiveXUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // Values starting with '{' go to CLSIDFromString, others to CLSIDFromProgID, after at most 99
    // characters are copied into a terminated buffer. A value that does not resolve is ignored,
    // and delaycreate is on only for exactly "true".
    if (wcscmp(name, L"clsid") == 0) {
        wchar_t text[100] = {0};
        wcsncpy(text, value, 99);
        CLSID clsid = GUID_NULL;
        HRESULT hr = text[0] == L'{' ? CLSIDFromString(text, &clsid) : CLSIDFromProgID(text, &clsid);
        if (SUCCEEDED(hr)) SetCLSID(clsid);
    } else if (wcscmp(name, L"modulename") == 0) {
        SetModuleName(value);
    } else if (wcscmp(name, L"delaycreate") == 0) {
        SetDelayCreate(wcscmp(value, L"true") == 0);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

void CActiveXUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    // The first placement after a CLSID is set makes the object. m_bCreated is set even when
    // creation fails, so creation is not retried on every move.
    if (!m_bCreated) DoCreateControl();
    if (!m_pUnk || !m_pControl) return;
    // The extent goes to the object in HIMETRIC. The rectangles are origin-based for a windowed
    // object, whose child window is then moved over the control in the manager's coordinates.
    SIZEL extent = PixelsToHimetric(m_rcItem.GetWidth(), m_rcItem.GetHeight());
    m_pUnk->SetExtent(DVASPECT_CONTENT, &extent);
    RECT item = m_rcItem;
    if (!m_pControl->IsWindowless()) OffsetRect(&item, -item.left, -item.top);
    if (m_pControl->InPlaceObject()) m_pControl->InPlaceObject()->SetObjectRects(&item, &item);
    if (!m_pControl->IsWindowless() && m_pControl->ChildWindow())
        ::MoveWindow(m_pControl->ChildWindow(), m_rcItem.left, m_rcItem.top, m_rcItem.GetWidth(),
                     m_rcItem.GetHeight(), TRUE);
}

void CActiveXUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    // Only a windowed object's host is shown or hidden: while windowless, the host is the
    // manager's own window.
    if (m_pControl && !m_pControl->IsWindowless() && m_hwndHost)
        ::ShowWindow(m_hwndHost, IsVisible() ? SW_SHOW : SW_HIDE);
}

void CActiveXUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    if (m_pControl && !m_pControl->IsWindowless() && m_hwndHost)
        ::ShowWindow(m_hwndHost, IsVisible() ? SW_SHOW : SW_HIDE);
}

void CActiveXUI::DoPaint(HDC hdc, const RECT& paint) {
    RECT temp;
    if (!IntersectRect(&temp, &paint, &m_rcItem)) return;
    // Only a windowless object is drawn here, into the manager's DC over the control's rectangle;
    // a windowed one draws in its own child window.
    if (!m_pControl || !m_pControl->IsWindowless() || !m_pControl->ViewObject()) return;
    RECTL bounds = {m_rcItem.left, m_rcItem.top, m_rcItem.right, m_rcItem.bottom};
    m_pControl->ViewObject()->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hdc, &bounds, &bounds, nullptr,
                                   0);
}

// Forwards a manager-window message to an in-place active windowless object. Mouse messages and
// WM_SETCURSOR go only when the pointer hits the object or it holds capture; key messages only
// while the control has focus; WM_HELP and WM_CONTEXTMENU always; anything else never. handled is
// written only when the object answers S_OK: true for most messages, false for WM_SETCURSOR,
// WM_HELP and WM_CONTEXTMENU, so the manager still processes those.
LRESULT CActiveXUI::FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (!m_pControl || !m_pControl->IsInPlaceActive() || !m_pControl->InPlaceObject()) return 0;
    if (!IsMouseEnabled() && IsMouseMessage(message)) return 0;
    bool give = true;
    if (IsMouseMessage(message) || message == WM_SETCURSOR) {
        if (!m_pControl->IsCaptured()) {
            // WM_SETCURSOR carries no point and the wheel's is on the screen:
            // both are turned into the window's coordinates first.
            POINT pt;
            if (message == WM_SETCURSOR) {
                ::GetCursorPos(&pt);
                ::ScreenToClient(m_pManager ? m_pManager->GetWindowHandle() : nullptr, &pt);
            } else {
                pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                if (message == WM_MOUSEWHEEL) ::ScreenToClient(m_pManager ? m_pManager->GetWindowHandle() : nullptr, &pt);
            }
            // An object without IViewObjectEx cannot be hit-tested and gets no uncaptured mouse
            // input.
            IViewObjectEx* view = nullptr;
            if (!m_pControl->ViewObject() ||
                FAILED(m_pControl->ViewObject()->QueryInterface(IID_IViewObjectEx, reinterpret_cast<void**>(&view))) ||
                !view)
                return 0;
            DWORD hit = HITRESULT_OUTSIDE;
            RECT item = m_rcItem;
            HRESULT hr = view->QueryHitPoint(DVASPECT_CONTENT, &item, pt, 0, &hit);
            view->Release();
            if (FAILED(hr) || hit != HITRESULT_HIT) return 0;
        }
        if (message == WM_SETCURSOR) give = false;
    } else if (message == WM_HELP || message == WM_CONTEXTMENU) {
        give = false;
    } else if (IsKeyMessage(message)) {
        if (!IsFocused()) return 0;
    } else {
        return 0;
    }
    LRESULT result = 0;
    IOleInPlaceObjectWindowless* windowless = static_cast<IOleInPlaceObjectWindowless*>(m_pControl->InPlaceObject());
    if (m_pControl->IsWindowless() && windowless->OnWindowMessage(message, wParam, lParam, &result) == S_OK)
        handled = give;
    return result;
}

// A null source gives S_FALSE. When on is true, Advise's cookie is stored only on success. When on
// is false, a zero cookie means nothing to undo (S_FALSE), and the cookie is cleared whatever
// Unadvise returns.
HRESULT CActiveXUI::ConnectEvents(IUnknown* source, REFIID events, IUnknown* sink, bool on, DWORD& cookie) {
    if (!source) return S_FALSE;
    IConnectionPointContainer* container = nullptr;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    if (FAILED(hr) || !container) return FAILED(hr) ? hr : E_NOINTERFACE;
    IConnectionPoint* point = nullptr;
    hr = container->FindConnectionPoint(events, &point);
    container->Release();
    if (FAILED(hr) || !point) return FAILED(hr) ? hr : E_NOINTERFACE;
    if (on) {
        DWORD newCookie = 0;
        hr = point->Advise(sink, &newCookie);
        if (SUCCEEDED(hr)) cookie = newCookie;
    } else {
        hr = cookie ? point->Unadvise(cookie) : S_FALSE;
        cookie = 0;
    }
    point->Release();
    return hr;
}

// Lets the object translate a key message only when focus is the host window or inside it; the
// loop climbs from the focused window through its parents. Non-key messages, a missing host and an
// object without IOleInPlaceActiveObject all give S_FALSE.
HRESULT CActiveXUI::TranslateInHost(IUnknown* object, MSG* msg) const {
    if (!msg || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return S_FALSE;
    if (!object) return E_NOTIMPL;
    if (!m_hwndHost) return S_FALSE;
    for (HWND window = ::GetFocus(); window; window = ::GetParent(window)) {
        if (window != m_hwndHost) continue;
        IOleInPlaceActiveObject* active = nullptr;
        if (FAILED(object->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active))) || !active)
            return S_FALSE;
        HRESULT hr = active->TranslateAccelerator(msg);
        active->Release();
        return hr;
    }
    return S_FALSE;
}

void CActiveXUI::HookAccelerator(ITranslateAccelerator* hook, bool on) {
    // m_bAcceleratorHooked keeps adds and removals paired: repeating the current state, or having
    // no manager, does nothing.
    if (on == m_bAcceleratorHooked || !m_pManager) return;
    if (on) {
        m_bAcceleratorHooked = m_pManager->AddAcceleratorFilter(hook);
    } else {
        m_pManager->RemoveAcceleratorFilter(hook);
        m_bAcceleratorHooked = false;
    }
}

bool CActiveXUI::CreateFromModule(IUnknown** object) {
    *object = nullptr;
    if (m_sModuleName.IsEmpty()) return false;
    // A plain file name only, looked for beside the program: no folders, no
    // drive, no search of the current folder or the PATH.
    const wchar_t* name = m_sModuleName.GetData();
    if (wcspbrk(name, L"\\/:") || wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0) return false;
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    wchar_t* slash = wcsrchr(path, L'\\');
    if (!slash) return false;
    const size_t folder = size_t(slash - path) + 1;
    if (folder + wcslen(name) >= MAX_PATH) return false;
    wcscpy(path + folder, name);
    // LOAD_WITH_ALTERED_SEARCH_PATH makes the module's own folder the place its dependencies are
    // searched. The module stays in m_hModule through any later failure, until ReleaseControl
    // frees it.
    m_hModule = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_hModule) return false;
    typedef HRESULT(WINAPI * GetClassObjectProc)(REFCLSID, REFIID, void**);
    GetClassObjectProc getClassObject =
        reinterpret_cast<GetClassObjectProc>(reinterpret_cast<void*>(GetProcAddress(m_hModule, "DllGetClassObject")));
    if (!getClassObject) return false;
    IClassFactory* factory = nullptr;
    if (FAILED(getClassObject(m_clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))) || !factory)
        return false;
    // The factory is asked for IOleObject directly, and the object's reference goes to the caller.
    HRESULT hr = factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(object));
    factory->Release();
    if (FAILED(hr) || !*object) {
        *object = nullptr;
        return false;
    }
    return true;
}

bool CActiveXUI::DoCreateControl() {
    // The previous object is always released first, and creation is marked as tried even when it
    // then fails.
    ReleaseControl();
    m_bCreated = true;
    if (IsEqualCLSID(m_clsid, GUID_NULL)) return false;
    IUnknown* object = nullptr;
    // A module beside the program is tried first; COM registration is used only when that gives
    // nothing.
    if (!CreateFromModule(&object)) {
        if (FAILED(CoCreateInstance(m_clsid, nullptr, CLSCTX_ALL, IID_IOleControl, reinterpret_cast<void**>(&object))) ||
            !object)
            return false;
    }
    HRESULT hr = object->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_pUnk));
    object->Release();
    // A failed creation lets go of what it made through this class's own
    // release: an override's would also forget that the creation was tried,
    // and every placement would try it again.
    if (FAILED(hr) || !m_pUnk) {
        m_pUnk = nullptr;
        CActiveXUI::ReleaseControl();
        return false;
    }
    // The site starts with the owner's reference. The AddRef below holds a second one through the
    // calls that may reach back into the site, and it is given back at every exit past this point.
    m_pControl = new CActiveXCtrl(this);
    DWORD status = 0;
    // Objects with OLEMISC_SETCLIENTSITEFIRST get their site before InitNew, the others after it.
    m_pUnk->GetMiscStatus(DVASPECT_CONTENT, &status);
    IOleClientSite* site = static_cast<IOleClientSite*>(m_pControl);
    site->AddRef();
    if (status & OLEMISC_SETCLIENTSITEFIRST) m_pUnk->SetClientSite(site);
    IPersistStreamInit* persist = nullptr;
    if (SUCCEEDED(m_pUnk->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist))) && persist) {
        hr = persist->InitNew();
        persist->Release();
        if (FAILED(hr)) {
            site->Release();
            CActiveXUI::ReleaseControl();
            return false;
        }
    }
    if (!(status & OLEMISC_SETCLIENTSITEFIRST)) m_pUnk->SetClientSite(site);
    // The richest view interface offered is kept, tried in the order IViewObjectEx, IViewObject2,
    // IViewObject. The site owns that reference and may end up with none.
    IViewObject* view = nullptr;
    if (FAILED(m_pUnk->QueryInterface(IID_IViewObjectEx, reinterpret_cast<void**>(&view))) || !view) {
        view = nullptr;
        if (FAILED(m_pUnk->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&view))) || !view) {
            view = nullptr;
            if (FAILED(m_pUnk->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)))) view = nullptr;
        }
    }
    m_pControl->m_pViewObject = view;
    m_pUnk->SetHostNames(L"UIActiveX", nullptr);
    if (m_pManager) m_pManager->SendNotification(this, L"showactivex");
    // A listener may have let the object go (or replaced it) meanwhile.
    if (!m_pUnk || !m_pControl) {
        site->Release();
        return false;
    }
    bool ok;
    // An object invisible at runtime is not activated, and counts as created only if it has a view
    // object.
    if (!(status & OLEMISC_INVISIBLEATRUNTIME)) {
        RECT rc = m_rcItem;
        hr = m_pUnk->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0,
                            m_pManager ? m_pManager->GetWindowHandle() : nullptr, &rc);
        ok = SUCCEEDED(hr);
    } else {
        ok = m_pControl->m_pViewObject != nullptr;
    }
    // The object may have been let go during DoVerb, so m_pUnk is checked again.
    if (m_pUnk) {
        IObjectWithSite* withSite = nullptr;
        if (SUCCEEDED(m_pUnk->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite))) && withSite) {
            withSite->SetSite(static_cast<IOleClientSite*>(m_pControl));
            withSite->Release();
        }
    }
    site->Release();
    return ok;
}

void CActiveXUI::ReleaseControl() {
    // Each step checks what it frees, so this also runs when nothing was created.
    m_hwndHost = nullptr;
    // The host holds one more reference on the site until the object is let
    // go: an object that gives back a reference it never took (Wine's media
    // player does) would otherwise free the site inside SetClientSite(null),
    // before it is detached here.
    CActiveXCtrl* site = m_pControl;
    if (site) site->AddRef();
    if (m_pUnk) {
        IOleObject* object = m_pUnk;
        // While the object's site is being withdrawn, m_pUnk is null, so owner methods such as
        // GetControl see no object.
        m_pUnk = nullptr;
        IObjectWithSite* withSite = nullptr;
        if (SUCCEEDED(object->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite))) && withSite) {
            withSite->SetSite(nullptr);
            withSite->Release();
        }
        // Closing calls back into the site (deactivation): it still finds
        // the object there.
        m_pUnk = object;
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
        m_pUnk = nullptr;
        object->Release();
    }
    // Once the object has given back every reference it took, the site holds 2 here: the first
    // Release leaves 1 and the second deletes it. An object that gave back one too many leaves 1,
    // so the first Release deletes the site and the second is skipped.
    if (site) {
        site->Detach();
        m_pControl = nullptr;
        // The hold, then the host's own reference, unless the object already
        // spent that one: the site is then gone with the hold.
        if (site->Release() != 0) site->Release();
    }
    // The filter was added at windowless activation; removing it stops FilterMessage calls once
    // the object is gone.
    if (m_bFilterAdded && m_pManager) m_pManager->RemoveMessageFilter(this);
    m_bFilterAdded = false;
    // The module goes when it says none of its objects is alive any more;
    // one that still serves an object elsewhere stays for the process.
    if (m_hModule) {
        typedef HRESULT(WINAPI * CanUnloadProc)();
        CanUnloadProc canUnload =
            reinterpret_cast<CanUnloadProc>(reinterpret_cast<void*>(GetProcAddress(m_hModule, "DllCanUnloadNow")));
        if (!canUnload || canUnload() == S_OK) FreeLibrary(m_hModule);
        m_hModule = nullptr;
    }
}

}  // namespace SkinUI
