/*
 * Hosts the system web browser ActiveX control through the CActiveXUI base and also acts as its
 * site. DoCreateControl creates the control, takes its IWebBrowser2 pointer, optionally navigates
 * to the home page and connects this object as the event sink; ReleaseControl drops the sink and
 * pointer before the base tears the control down. All the COM interfaces share one QueryInterface
 * and one reference count that never deletes the object. Each completed navigation installs this
 * object as the document's UI handler, so script errors arrive through Exec and downloads through
 * QueryService and Download.
 */
#include "web_browser_ui.h"
#include "active_x_site.h"
#include <mshtml.h>
#include <cwchar>

namespace SkinUI {

const CLSID kClsidWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
const IID kIidWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
const IID kDiidWebBrowserEvents2 = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};
const IID kIidDownloadManager = {0x988934A4, 0x064B, 0x11D3, {0xBB, 0x80, 0x00, 0x10, 0x4B, 0x35, 0xE7, 0xF9}};
const IID kIidCustomDoc = {0x3050F3F0, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const IID kIidHtmlDocument2 = {0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
const IID kIidDocHostUIHandler = {0xBD3F23C0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};
const GUID kCgidDocHostCommandHandler = {0xF38BC242, 0xB950, 0x11D1, {0x89, 0x18, 0x00, 0xC0, 0x4F, 0xC2, 0xC8, 0x36}};

namespace {

const DISPID kDispidStatusTextChange = 102;
const DISPID kDispidCommandStateChange = 105;
const DISPID kDispidBeforeNavigate2 = 250;
const DISPID kDispidNavigateComplete2 = 252;
const DISPID kDispidNavigateError = 271;
const DISPID kDispidNewWindow3 = 273;
const DWORD kCommandShowScriptError = 40;

// Reads one property of a script object by name; the value is dropped.
HRESULT ReadProperty(IDispatch* object, const wchar_t* name) {
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT value;
    VariantInit(&value);
    hr = object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    VariantClear(&value);
    return hr;
}

}  // namespace

// The class id is set before any creation, so the base builds the web browser control.
CWebBrowserUI::CWebBrowserUI() { m_clsid = kClsidWebBrowser; }

// Qualified call: the events connection and the IWebBrowser2 pointer go before the base's own
// teardown.
CWebBrowserUI::~CWebBrowserUI() { CWebBrowserUI::ReleaseControl(); }

const wchar_t* CWebBrowserUI::GetClass() const { return L"WebBrowserUI"; }

// "WebBrowser" yields this object; every other name is resolved by the base.
void* CWebBrowserUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"WebBrowser") == 0) return this;
    return CActiveXUI::GetInterface(name);
}

// autonavi is on only for the exact, case-sensitive text "true"; any other value turns it off.
// homepage is only stored here and is used at creation.
void CWebBrowserUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"homepage") == 0) SetHomePage(value);
    else if (wcscmp(name, L"autonavi") == 0) SetAutoNavigation(wcscmp(value, L"true") == 0);
    else CActiveXUI::SetAttribute(name, value);
}

// If IWebBrowser2 cannot be had, the pointer stays null so Navigate2 and RegisterEventHandler
// return early, yet creation still reports success. The sink is connected only after the home page
// navigation has been requested.
bool CWebBrowserUI::DoCreateControl() {
    if (!CActiveXUI::DoCreateControl()) return false;
    HookAccelerator(this, true);
    if (FAILED(GetControl(kIidWebBrowser2, reinterpret_cast<void**>(&m_pWebBrowser2)))) m_pWebBrowser2 = nullptr;
    if (m_bAutoNavi && !m_sHomePage.IsEmpty()) Navigate2(m_sHomePage);
    RegisterEventHandler(true);
    return true;
}

// Events are disconnected while m_pWebBrowser2 is still set, because RegisterEventHandler returns
// early without it.
void CWebBrowserUI::ReleaseControl() {
    m_bCreated = false;
    HookAccelerator(this, false);
    RegisterEventHandler(false);
    if (m_pWebBrowser2) {
        m_pWebBrowser2->Release();
        m_pWebBrowser2 = nullptr;
    }
    // The embedded browser itself, its site and window go too: a new class
    // or a new creation must not find the old ones.
    CActiveXUI::ReleaseControl();
}

// S_FALSE without a browser. A non-zero cookie counts as connected, so a repeated request in the
// same direction is an S_OK no-op; ConnectEvents gets the cookie by reference.
HRESULT CWebBrowserUI::RegisterEventHandler(bool on) {
    if (!m_pWebBrowser2) return S_FALSE;
    if (on == (m_dwCookie != 0)) return S_OK;
    return ConnectEvents(m_pWebBrowser2, kDiidWebBrowserEvents2, static_cast<IDispatch*>(this), on, m_dwCookie);
}

// Null or empty URLs and a missing browser are ignored. The URL is copied into a BSTR, a failed
// allocation silently ends the call, the navigation result is not checked, and VariantClear frees
// the BSTR.
void CWebBrowserUI::Navigate2(const wchar_t* url) {
    if (!url || !*url || !m_pWebBrowser2) return;
    VARIANT target;
    VariantInit(&target);
    target.vt = VT_BSTR;
    target.bstrVal = SysAllocString(url);
    if (!target.bstrVal) return;
    m_pWebBrowser2->Navigate2(&target, nullptr, nullptr, nullptr, nullptr);
    VariantClear(&target);
}

// COM parts.

STDMETHODIMP CWebBrowserUI::QueryInterface(REFIID riid, void** object) {
    // IID_IUnknown maps to the IDocHostUIHandler base, so every interface reports the same
    // identity. The events DIID maps to IDispatch so the connection point's query for the sink
    // succeeds.
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == kIidDocHostUIHandler) *object = static_cast<IDocHostUIHandler*>(this);
    else if (riid == IID_IDispatch || riid == kDiidWebBrowserEvents2) *object = static_cast<IDispatch*>(this);
    else if (riid == IID_IServiceProvider) *object = static_cast<IServiceProvider*>(this);
    else if (riid == IID_IOleCommandTarget) *object = static_cast<IOleCommandTarget*>(this);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// The layout owns the control's life: the count is kept for the browser's
// sake and never frees it.
STDMETHODIMP_(ULONG) CWebBrowserUI::AddRef() { return ULONG(InterlockedIncrement(&m_dwRef)); }
// Only the count drops; the object is never deleted here.
STDMETHODIMP_(ULONG) CWebBrowserUI::Release() { return ULONG(InterlockedDecrement(&m_dwRef)); }

STDMETHODIMP CWebBrowserUI::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) { return S_FALSE; }
STDMETHODIMP CWebBrowserUI::GetHostInfo(DOCHOSTUIINFO*) { return E_NOTIMPL; }
STDMETHODIMP CWebBrowserUI::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                   IOleInPlaceUIWindow*) {
    return S_OK;
}
STDMETHODIMP CWebBrowserUI::HideUI() { return S_OK; }
STDMETHODIMP CWebBrowserUI::UpdateUI() { return S_OK; }
STDMETHODIMP CWebBrowserUI::EnableModeless(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CWebBrowserUI::OnDocWindowActivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CWebBrowserUI::OnFrameWindowActivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CWebBrowserUI::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return E_NOTIMPL; }
STDMETHODIMP CWebBrowserUI::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }
STDMETHODIMP CWebBrowserUI::GetOptionKeyPath(LPOLESTR*, DWORD) { return E_NOTIMPL; }
STDMETHODIMP CWebBrowserUI::GetDropTarget(IDropTarget*, IDropTarget**) { return S_FALSE; }
STDMETHODIMP CWebBrowserUI::GetExternal(IDispatch**) { return S_FALSE; }

// The out pointer is cleared so the caller gets no translated URL.
STDMETHODIMP CWebBrowserUI::TranslateUrl(DWORD, LPWSTR, LPWSTR* out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserUI::FilterDataObject(IDataObject*, IDataObject** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

// Only the download manager is offered, and only when both the service and the interface are that
// identifier; like QueryInterface, a hit is AddRef'd.
STDMETHODIMP CWebBrowserUI::QueryService(REFGUID service, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (service == kIidDownloadManager && riid == kIidDownloadManager) {
        *object = static_cast<IDownloadManager*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

// Reports success without starting anything.
STDMETHODIMP CWebBrowserUI::Download(IMoniker*, IBindCtx*, DWORD, LONG, BINDINFO*, LPCOLESTR, LPCOLESTR, UINT) {
    return S_OK;
}

STDMETHODIMP CWebBrowserUI::QueryStatus(const GUID*, ULONG, OLECMD*, OLECMDTEXT*) { return OLECMDERR_E_NOTSUPPORTED; }

STDMETHODIMP CWebBrowserUI::Exec(const GUID* group, DWORD id, DWORD, VARIANT* in, VARIANT* out) {
    // Only the doc-host command group's script-error command is handled; other groups and commands
    // get the matching OLE command errors.
    if (!group || *group != kCgidDocHostCommandHandler) return OLECMDERR_E_UNKNOWNGROUP;
    if (id != kCommandShowScriptError) return OLECMDERR_E_NOTSUPPORTED;
    // Whatever the reading returns is passed back, but the continue answer below is written even
    // when reading failed.
    HRESULT hr = ReadScriptError(in);
    // Tells the browser to go on running the page's scripts.
    if (out) {
        // Clearing first frees anything the caller left in the variant before it becomes a
        // boolean.
        VariantClear(out);
        out->vt = VT_BOOL;
        out->boolVal = VARIANT_TRUE;
    }
    return hr;
}

// Walks document, parent window, event object, then its IDispatch, releasing each step as soon as
// the next is held. A success that leaves a null pointer becomes an error. The result is that of
// the last property read: earlier failures are overwritten and all values are discarded.
HRESULT CWebBrowserUI::ReadScriptError(VARIANT* in) {
    if (!in || in->vt != VT_UNKNOWN || !in->punkVal) return E_INVALIDARG;
    IHTMLDocument2* document = nullptr;
    HRESULT hr = in->punkVal->QueryInterface(kIidHtmlDocument2, reinterpret_cast<void**>(&document));
    if (FAILED(hr) || !document) return FAILED(hr) ? hr : E_NOINTERFACE;
    IHTMLWindow2* window = nullptr;
    hr = document->get_parentWindow(&window);
    document->Release();
    if (FAILED(hr) || !window) return FAILED(hr) ? hr : E_FAIL;
    IHTMLEventObj* event = nullptr;
    hr = window->get_event(&event);
    window->Release();
    if (FAILED(hr) || !event) return FAILED(hr) ? hr : E_FAIL;
    IDispatch* properties = nullptr;
    hr = event->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&properties));
    event->Release();
    if (FAILED(hr) || !properties) return FAILED(hr) ? hr : E_NOINTERFACE;
    const wchar_t* names[] = {L"errorLine", L"errorCharacter", L"errorCode", L"errorMessage", L"errorUrl"};
    for (const wchar_t* name : names) hr = ReadProperty(properties, name);
    properties->Release();
    return hr;
}

STDMETHODIMP CWebBrowserUI::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return E_NOTIMPL;
}
STDMETHODIMP CWebBrowserUI::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
STDMETHODIMP CWebBrowserUI::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

// IDispatch requires IID_NULL here. Only NavigateComplete2 does work; the other listed events are
// acknowledged, anything else is DISP_E_MEMBERNOTFOUND.
STDMETHODIMP CWebBrowserUI::Invoke(DISPID id, REFIID riid, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    if (riid != IID_NULL) return E_INVALIDARG;
    switch (id) {
    case kDispidNavigateComplete2:
        HandleNavigateComplete();
        return S_OK;
    case kDispidCommandStateChange:
    case kDispidStatusTextChange:
    case kDispidBeforeNavigate2:
    case kDispidNavigateError:
    case kDispidNewWindow3:
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

// Run on every completed navigation, so the document that is now loaded gets this object as its UI
// handler; a missing document or no ICustomDoc leaves things as they are.
void CWebBrowserUI::HandleNavigateComplete() {
    if (!m_pWebBrowser2) return;
    IDispatch* document = nullptr;
    if (FAILED(m_pWebBrowser2->get_Document(&document)) || !document) return;
    ICustomDoc* custom = nullptr;
    if (SUCCEEDED(document->QueryInterface(kIidCustomDoc, reinterpret_cast<void**>(&custom))) && custom) {
        custom->SetUIHandler(static_cast<IDocHostUIHandler*>(this));
        custom->Release();
    }
    document->Release();
}

// The browser pointer may be null when creation could not get it.
LRESULT CWebBrowserUI::TranslateAccelerator(MSG* msg) { return TranslateInHost(m_pWebBrowser2, msg); }

}  // namespace SkinUI
