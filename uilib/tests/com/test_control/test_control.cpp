// An in-process ActiveX control that records every call its container makes.
// Loaded by the tests through the host's "modulename" road (no registry).
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>
#include <cstdio>
#include <string>
#include "test_control.h"

namespace {

// Every Log call appends one line here; TestControlLog hands out this text and TestControlClear
// empties it, so a test reads the calls made since its last clear.
std::string g_log;
// Counts TestControl and TestFactory objects alive, but not connection points; DllCanUnloadNow and
// TestControlLive read it.
LONG g_live = 0;
// The single event sink connected through any connection point; a new Advise replaces it, while
// Unadvise and TestControlFire use it.
IDispatch* g_sink = nullptr;
// Set in DllMain on process attach and passed as the module handle when a windowed control creates
// its child window.
HINSTANCE g_instance = nullptr;

// Formats one record with printf rules; vsnprintf cuts anything past 255 characters, and the added
// newline keeps each call on its own line.
void Log(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    g_log += line;
    g_log += "\n";
}

bool SameGuid(REFGUID a, REFGUID b) { return IsEqualGUID(a, b) != FALSE; }

// A second interface id that QueryInterface answers with the control's IDispatch, alongside
// IID_IDispatch.
const IID kIidShockwaveFlash = {0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// Connection point made by FindConnectionPoint for whatever interface id was asked; it holds a
// reference on its container from construction until its own last Release, so the control outlives
// every point handed out.
class TestConnectionPoint : public IConnectionPoint {
public:
    explicit TestConnectionPoint(IConnectionPointContainer* container, REFIID iid) : container_(container), iid_(iid) {
        container_->AddRef();
    }
    virtual ~TestConnectionPoint() {}
    STDMETHOD(QueryInterface)(REFIID riid, void** out) override {
        if (SameGuid(riid, IID_IUnknown) || SameGuid(riid, IID_IConnectionPoint)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++ref_; }
    STDMETHOD_(ULONG, Release)() override {
        LONG r = --ref_;
        if (r == 0) {
            container_->Release();
            delete this;
        }
        return r;
    }
    STDMETHOD(GetConnectionInterface)(IID* iid) override {
        *iid = iid_;
        return S_OK;
    }
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** out) override {
        *out = container_;
        container_->AddRef();
        return S_OK;
    }
    // Queries the sink for this point's interface id and stores the result as an IDispatch. A sink
    // that refuses gets CONNECT_E_CANNOTCONNECT and leaves any earlier sink in place. Only one
    // sink is kept across all points, and the cookie is always 7.
    STDMETHOD(Advise)(IUnknown* sink, DWORD* cookie) override {
        IDispatch* dispatch = nullptr;
        HRESULT hr = sink->QueryInterface(iid_, reinterpret_cast<void**>(&dispatch));
        Log("Advise:%s", SUCCEEDED(hr) ? "event-interface" : "refused");
        if (FAILED(hr)) return CONNECT_E_CANNOTCONNECT;
        if (g_sink) g_sink->Release();
        g_sink = dispatch;
        *cookie = 7;
        return S_OK;
    }
    // Only cookie 7 with a sink present disconnects; the log line is written first, so refused
    // calls are recorded too.
    STDMETHOD(Unadvise)(DWORD cookie) override {
        Log("Unadvise:%lu", cookie);
        if (cookie != 7 || !g_sink) return CONNECT_E_NOCONNECTION;
        g_sink->Release();
        g_sink = nullptr;
        return S_OK;
    }
    STDMETHOD(EnumConnections)(IEnumConnections**) override { return E_NOTIMPL; }

private:
    // Starts at 1 for the creator's reference, which the creator hands straight to its caller.
    LONG ref_ = 1;
    IConnectionPointContainer* container_;
    IID iid_;
};

// The control itself; kind_, one of the TestControlKind values, selects which interfaces and
// behaviours it shows. The container drives it through SetClientSite, InitNew, DoVerb,
// SetObjectRects and Close, and each of these writes to the log.
class TestControl : public IOleObject,
                    public IOleControl,
                    public IOleInPlaceObjectWindowless,
                    public IOleInPlaceActiveObject,
                    public IViewObjectEx,
                    public IPersistStreamInit,
                    public IObjectWithSite,
                    public IConnectionPointContainer,
                    public IDispatch {
public:
    // Each control adds to g_live for its whole lifetime, so DllCanUnloadNow answers S_FALSE while
    // any control exists.
    explicit TestControl(int kind) : kind_(kind) { InterlockedIncrement(&g_live); }
    virtual ~TestControl() {
        // Any window still open and the held client site are let go here, so a control released
        // without Close still cleans up.
        if (window_) DestroyWindow(window_);
        if (site_) site_->Release();
        InterlockedDecrement(&g_live);
    }

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void** out) override {
        *out = nullptr;
        // IUnknown resolves to the IOleObject base, so every request for it returns the same
        // pointer. The windowless in-place interface is withheld from the windowed kind, while
        // IOleInPlaceObject and IOleWindow are served to every kind through the same base.
        if (SameGuid(riid, IID_IUnknown) || SameGuid(riid, IID_IOleObject)) *out = static_cast<IOleObject*>(this);
        else if (SameGuid(riid, IID_IOleControl)) *out = static_cast<IOleControl*>(this);
        else if (SameGuid(riid, IID_IOleInPlaceObjectWindowless) && kind_ != kTestWindowed)
            *out = static_cast<IOleInPlaceObjectWindowless*>(this);
        else if (SameGuid(riid, IID_IOleInPlaceObject) || SameGuid(riid, IID_IOleWindow))
            *out = static_cast<IOleInPlaceObjectWindowless*>(this);
        else if (SameGuid(riid, IID_IOleInPlaceActiveObject)) *out = static_cast<IOleInPlaceActiveObject*>(this);
        else if (SameGuid(riid, IID_IViewObjectEx) || SameGuid(riid, IID_IViewObject2) ||
                 SameGuid(riid, IID_IViewObject))
            *out = static_cast<IViewObjectEx*>(this);
        else if (SameGuid(riid, IID_IPersistStreamInit)) *out = static_cast<IPersistStreamInit*>(this);
        else if (SameGuid(riid, IID_IObjectWithSite)) *out = static_cast<IObjectWithSite*>(this);
        else if (SameGuid(riid, IID_IConnectionPointContainer)) *out = static_cast<IConnectionPointContainer*>(this);
        else if (SameGuid(riid, IID_IDispatch) || SameGuid(riid, kIidShockwaveFlash))
            *out = static_cast<IDispatch*>(this);
        // *out was nulled before the branches, so one check covers every interface that did not
        // match.
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++ref_; }
    // Deletes on the last reference; the count returned comes from the local copy, not the freed
    // member.
    STDMETHOD_(ULONG, Release)() override {
        LONG r = --ref_;
        if (r == 0) delete this;
        return r;
    }

    // IOleObject
    STDMETHOD(SetClientSite)(IOleClientSite* site) override {
        Log("SetClientSite:%s", site ? "site" : "null");
        // As Wine's media player does in effect: it takes no reference on the
        // site it keeps, and still gives one back when it lets the site go.
        if (site && kind_ != kTestUncountedSite) site->AddRef();
        // The old site is released before the new one is stored, so replacing or clearing the site
        // drops exactly one reference.
        if (site_) site_->Release();
        site_ = site;
        return S_OK;
    }
    STDMETHOD(GetClientSite)(IOleClientSite** site) override {
        *site = site_;
        if (site_) site_->AddRef();
        return S_OK;
    }
    STDMETHOD(SetHostNames)(LPCOLESTR app, LPCOLESTR) override {
        Log("SetHostNames:%ls", app ? app : L"");
        return S_OK;
    }
    STDMETHOD(Close)(DWORD option) override {
        Log("Close:%lu", option);
        InPlaceDeactivate();
        return S_OK;
    }
    STDMETHOD(SetMoniker)(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHOD(InitFromData)(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetClipboardData)(DWORD, IDataObject**) override { return E_NOTIMPL; }
    // Only in-place and UI activation are supported, and a second activation returns S_OK at once.
    // Unless the kind is windowed, a site offering IOleInPlaceSiteWindowless is tried first.
    // Otherwise IOleInPlaceSite is used, and when the site gives a host window a 10 by 10 STATIC
    // child is created inside it. A missing rectangle logs -1 for each side.
    STDMETHOD(DoVerb)(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rc) override {
        Log("DoVerb:%ld parent=%s rect=%ld,%ld,%ld,%ld", verb, parent ? "window" : "null", rc ? rc->left : -1,
            rc ? rc->top : -1, rc ? rc->right : -1, rc ? rc->bottom : -1);
        if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_UIACTIVATE) return E_NOTIMPL;
        if (active_) return S_OK;
        if (!site) return E_INVALIDARG;
        IOleInPlaceSiteWindowless* windowless = nullptr;
        HRESULT hr;
        if (kind_ != kTestWindowed &&
            SUCCEEDED(site->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&windowless)))) {
            // OnInPlaceActivateEx is called only when the site answers exactly S_OK; hr keeps the
            // site's answer either way and decides the result below.
            hr = windowless->CanWindowlessActivate();
            if (hr == S_OK) {
                BOOL noRedraw = FALSE;
                hr = windowless->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
                Log("OnInPlaceActivateEx:0x%08lx", hr);
            }
            windowless->Release();
        } else {
            IOleInPlaceSite* inPlace = nullptr;
            hr = site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace));
            if (FAILED(hr)) return hr;
            hr = inPlace->OnInPlaceActivate();
            Log("OnInPlaceActivate:0x%08lx", hr);
            HWND host = nullptr;
            // A missing host window is not a failure: activation goes on without a window of its
            // own, and GetWindow later reports E_FAIL.
            if (SUCCEEDED(hr) && SUCCEEDED(inPlace->GetWindow(&host)) && host) {
                window_ = CreateWindowExW(0, L"STATIC", L"test control", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, host,
                                          nullptr, g_instance, nullptr);
                Log("ownwindow:%s", window_ ? "created" : "failed");
            }
            inPlace->Release();
        }
        // active_ is set only after the site accepted activation, so a failed DoVerb can be tried
        // again.
        if (FAILED(hr)) return hr;
        active_ = true;
        // Runs after activation so the frame is told about an object that is already active.
        ReportWindowContext(site);
        return S_OK;
    }
    STDMETHOD(EnumVerbs)(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHOD(Update)() override { return S_OK; }
    STDMETHOD(IsUpToDate)() override { return S_OK; }
    STDMETHOD(GetUserClassID)(CLSID*) override { return E_NOTIMPL; }
    STDMETHOD(GetUserType)(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    // size is read without a null check, so callers must pass an extent.
    STDMETHOD(SetExtent)(DWORD aspect, SIZEL* size) override {
        Log("SetExtent:%lu %ld,%ld", aspect, size->cx, size->cy);
        return S_OK;
    }
    STDMETHOD(GetExtent)(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHOD(Advise)(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(Unadvise)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumAdvise)(IEnumSTATDATA**) override { return E_NOTIMPL; }
    // Only the invisible kind reports OLEMISC_INVISIBLEATRUNTIME, whatever aspect is asked.
    STDMETHOD(GetMiscStatus)(DWORD, DWORD* status) override {
        *status = kind_ == kTestInvisible ? OLEMISC_INVISIBLEATRUNTIME : 0;
        return S_OK;
    }
    STDMETHOD(SetColorScheme)(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleControl
    STDMETHOD(GetControlInfo)(CONTROLINFO*) override { return E_NOTIMPL; }
    STDMETHOD(OnMnemonic)(MSG*) override { return E_NOTIMPL; }
    STDMETHOD(OnAmbientPropertyChange)(DISPID) override { return S_OK; }
    STDMETHOD(FreezeEvents)(BOOL) override { return S_OK; }

    // IOleWindow
    STDMETHOD(GetWindow)(HWND* window) override {
        *window = window_;
        // A windowless control has no window of its own, so it answers E_FAIL with a null handle.
        return window_ ? S_OK : E_FAIL;
    }
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return S_OK; }

    // IOleInPlaceObject
    STDMETHOD(InPlaceDeactivate)() override {
        // Clearing active_ before the site is notified makes repeated calls do nothing, such as
        // Close after an earlier deactivation.
        if (!active_) return S_OK;
        active_ = false;
        Log("InPlaceDeactivate");
        IOleInPlaceSite* inPlace = nullptr;
        if (site_ && SUCCEEDED(site_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) {
            inPlace->OnInPlaceDeactivate();
            inPlace->Release();
        }
        if (window_) {
            DestroyWindow(window_);
            window_ = nullptr;
        }
        return S_OK;
    }
    STDMETHOD(UIDeactivate)() override { return S_OK; }
    STDMETHOD(SetObjectRects)(LPCRECT pos, LPCRECT) override {
        Log("SetObjectRects:%ld,%ld,%ld,%ld", pos->left, pos->top, pos->right, pos->bottom);
        // Turns the rectangle's edges into a size: left 10 and right 110 give a width of 100.
        if (window_) MoveWindow(window_, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
        return S_OK;
    }
    STDMETHOD(ReactivateAndUndo)() override { return E_NOTIMPL; }

    // IOleInPlaceObjectWindowless
    STDMETHOD(OnWindowMessage)(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        // The coordinates are read as signed 16-bit halves of lParam, so a point left of or above
        // the control logs negative values.
        Log("OnWindowMessage:0x%04x %d,%d", message, short(LOWORD(lParam)), short(HIWORD(lParam)));
        (void)wParam;
        *result = 0x55;
        IOleInPlaceSiteWindowless* site = nullptr;
        // A button press asks the site to capture the mouse and give the control focus, and a
        // release gives capture back; other messages are only logged.
        if (site_ && (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) &&
            SUCCEEDED(site_->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&site)))) {
            site->SetCapture(message == WM_LBUTTONDOWN);
            if (message == WM_LBUTTONDOWN) site->SetFocus(TRUE);
            site->Release();
        }
        return S_OK;
    }
    STDMETHOD(GetDropTarget)(IDropTarget**) override { return E_NOTIMPL; }

    // IOleInPlaceActiveObject
    STDMETHOD(TranslateAccelerator)(LPMSG msg) override {
        Log("TranslateAccelerator:0x%04x", msg ? msg->message : 0);
        // S_FALSE tells the container the key was not handled, so it goes on processing the
        // message.
        return S_FALSE;
    }
    STDMETHOD(OnFrameWindowActivate)(BOOL) override { return S_OK; }
    STDMETHOD(OnDocWindowActivate)(BOOL) override { return S_OK; }
    STDMETHOD(ResizeBorder)(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHOD(EnableModeless)(BOOL) override { return S_OK; }

    // IViewObjectEx
    STDMETHOD(Draw)(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                    BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
        // Draws only when given a drawing DC and bounds; the whole bounds rectangle is filled with
        // kTestControlColor and the brush is freed right after.
        if (!dc || !bounds) return E_INVALIDARG;
        RECT rc = {bounds->left, bounds->top, bounds->right, bounds->bottom};
        HBRUSH brush = CreateSolidBrush(kTestControlColor);
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
        return S_OK;
    }
    STDMETHOD(GetColorSet)(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return E_NOTIMPL; }
    STDMETHOD(Freeze)(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(Unfreeze)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetAdvise)(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
    STDMETHOD(GetAdvise)(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
    STDMETHOD(GetExtent)(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL) override { return E_NOTIMPL; }
    STDMETHOD(GetRect)(DWORD, LPRECTL) override { return E_NOTIMPL; }
    STDMETHOD(GetViewStatus)(DWORD* status) override {
        *status = VIEWSTATUS_OPAQUE;
        return S_OK;
    }
    // Only the left half counts as a hit: for bounds 0 to 100 the middle is 50, so x = 49 hits and
    // x = 50 is outside. The right and bottom edges are excluded as well.
    STDMETHOD(QueryHitPoint)(DWORD, LPCRECT bounds, POINT pt, LONG, DWORD* hit) override {
        const LONG middle = (bounds->left + bounds->right) / 2;
        *hit = (pt.x >= bounds->left && pt.x < middle && pt.y >= bounds->top && pt.y < bounds->bottom)
                   ? HITRESULT_HIT
                   : HITRESULT_OUTSIDE;
        return S_OK;
    }
    STDMETHOD(QueryHitRect)(DWORD, LPCRECT, LPCRECT, LONG, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(GetNaturalExtent)(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) override {
        return E_NOTIMPL;
    }

    // IPersistStreamInit
    STDMETHOD(GetClassID)(CLSID*) override { return E_NOTIMPL; }
    STDMETHOD(IsDirty)() override { return S_FALSE; }
    STDMETHOD(Load)(LPSTREAM) override { return E_NOTIMPL; }
    STDMETHOD(Save)(LPSTREAM, BOOL) override { return E_NOTIMPL; }
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHOD(InitNew)() override {
        Log("InitNew");
        // Every kind logs the call first; only the InitNew-fails kind then reports E_FAIL.
        return kind_ == kTestInitNewFails ? E_FAIL : S_OK;
    }

    // IObjectWithSite
    STDMETHOD(SetSite)(IUnknown* site) override {
        // Records the call without keeping the site, so GetSite always has nothing to return.
        Log("SetSite:%s", site ? "site" : "null");
        return S_OK;
    }
    STDMETHOD(GetSite)(REFIID, void** out) override {
        *out = nullptr;
        return E_FAIL;
    }

    // IConnectionPointContainer
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    // Always succeeds: any interface id gets a fresh connection point, which takes its own
    // reference on the control. The caller receives the point's initial reference.
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** point) override {
        *point = new TestConnectionPoint(this, riid);
        Log("FindConnectionPoint");
        return S_OK;
    }

    // IDispatch
    STDMETHOD(GetTypeInfoCount)(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // The control's own IDispatch supports no calls; events flow the other way, through the sink
    // taken in Advise.
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

private:
    // Asks the site for its frame and records what it says.
    void ReportWindowContext(IOleClientSite* site) {
        IOleInPlaceSite* inPlace = nullptr;
        // Only a site that offers IOleInPlaceSite is asked for its window context.
        if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) return;
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* document = nullptr;
        RECT pos, clip;
        OLEINPLACEFRAMEINFO info = {};
        // cb must carry the structure size before GetWindowContext fills the structure in.
        info.cb = sizeof(info);
        HRESULT hr = inPlace->GetWindowContext(&frame, &document, &pos, &clip, &info);
        Log("GetWindowContext:0x%08lx pos=%ld,%ld,%ld,%ld frame=%s", hr, pos.left, pos.top, pos.right, pos.bottom,
            frame ? "yes" : "no");
        if (frame) {
            // The active object is set and at once cleared again, so the frame records both calls
            // and is left with no active object.
            frame->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), L"test");
            frame->SetActiveObject(nullptr, nullptr);
            frame->Release();
        }
        if (document) document->Release();
        inPlace->Release();
    }

    LONG ref_ = 1;
    // One of the TestControlKind values, fixed at creation.
    int kind_;
    // True from a successful DoVerb until InPlaceDeactivate.
    bool active_ = false;
    // Own child window, made only on the windowed path and null when windowless.
    HWND window_ = nullptr;
    // Site from SetClientSite; for the uncounted kind it is stored without an added reference.
    IOleClientSite* site_ = nullptr;
};

// Class factory for one kind; DllGetClassObject makes a new one for each request.
class TestFactory : public IClassFactory {
public:
    explicit TestFactory(int kind) : kind_(kind) { InterlockedIncrement(&g_live); }
    virtual ~TestFactory() { InterlockedDecrement(&g_live); }
    STDMETHOD(QueryInterface)(REFIID riid, void** out) override {
        if (SameGuid(riid, IID_IUnknown) || SameGuid(riid, IID_IClassFactory)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++ref_; }
    STDMETHOD_(ULONG, Release)() override {
        LONG r = --ref_;
        if (r == 0) delete this;
        return r;
    }
    // Both aggregation and the no-IOleObject kind are refused before any control is made, but both
    // are logged first. The new control starts at one reference; QueryInterface adds one for the
    // caller and Release drops the creator's. So an unsupported riid deletes the control and
    // returns E_NOINTERFACE with *out null.
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** out) override {
        *out = nullptr;
        Log("CreateInstance:%d", kind_);
        if (outer) return CLASS_E_NOAGGREGATION;
        if (kind_ == kTestNoOleObject) return E_NOINTERFACE;
        TestControl* control = new TestControl(kind_);
        HRESULT hr = control->QueryInterface(riid, out);
        control->Release();
        return hr;
    }
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }

private:
    LONG ref_ = 1;
    int kind_;
};

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    // Only the module handle is kept; other reasons need no work.
    if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
    return TRUE;
}

__declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    *out = nullptr;
    // Tries each kind from kTestWindowless to kTestLastKind, building its class id with the kind
    // as the last byte. The first match gets a factory, handed over with the same
    // QueryInterface-then-Release pattern as CreateInstance.
    for (int kind = kTestWindowless; kind <= kTestLastKind; ++kind) {
        const CLSID candidate = TEST_CONTROL_CLSID(BYTE(kind));
        if (!SameGuid(clsid, candidate)) continue;
        TestFactory* factory = new TestFactory(kind);
        HRESULT hr = factory->QueryInterface(riid, out);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// S_OK only when no control or factory is alive.
__declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return g_live == 0 ? S_OK : S_FALSE; }

// The pointer refers to the shared log and stays valid only until the next logged call or clear.
__declspec(dllexport) const char* WINAPI TestControlLog() { return g_log.c_str(); }
__declspec(dllexport) void WINAPI TestControlClear() { g_log.clear(); }
__declspec(dllexport) LONG WINAPI TestControlLive() { return g_live; }
__declspec(dllexport) HRESULT WINAPI TestControlFire(LONG dispid) {
    if (!g_sink) return E_FAIL;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    // Passes IID_NULL, locale 0 and an empty DISPPARAMS, with no slots for a result, an exception
    // or an argument error.
    return g_sink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
}
}
