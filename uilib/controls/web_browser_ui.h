#pragma once
// The system's web browser control in a skinned window: navigates to a home
// page, answers the document's UI callbacks itself (no script-error dialog,
// no downloads), listens to the browser's events and lets the browser
// translate keys while it has the focus.
#include <ole2.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <downloadmgr.h>
#include <servprov.h>
#include <docobj.h>
#include "active_x_ui.h"
#include "paint_manager.h"

namespace SkinUI {

// Own copies of the identifiers the browser is reached through: not every
// one is in the cross toolchain's import libraries.
extern const CLSID kClsidWebBrowser;
extern const IID kIidWebBrowser2;
extern const IID kDiidWebBrowserEvents2;
extern const IID kIidDownloadManager;
extern const IID kIidCustomDoc;
extern const IID kIidHtmlDocument2;
extern const IID kIidDocHostUIHandler;
extern const GUID kCgidDocHostCommandHandler;

class CWebBrowserUI : public CActiveXUI,
                      public IDocHostUIHandler,
                      public IServiceProvider,
                      public IOleCommandTarget,
                      public IDispatch,
                      public IDownloadManager,
                      public ITranslateAccelerator {
public:
    CWebBrowserUI();
    ~CWebBrowserUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void ReleaseControl() override;
    bool DoCreateControl() override;

    void Navigate2(const wchar_t* url);
    const UiString& GetHomePage() const { return m_sHomePage; }
    void SetHomePage(const wchar_t* url) { m_sHomePage = url; }
    bool IsAutoNavigation() const { return m_bAutoNavi; }
    void SetAutoNavigation(bool on) { m_bAutoNavi = on; }
    IWebBrowser2* GetWebBrowser2() const { return m_pWebBrowser2; }
    DWORD EventCookie() const { return m_dwCookie; }
    HRESULT RegisterEventHandler(bool on);

    // IUnknown (one identity for every COM part)
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IDocHostUIHandler
    STDMETHOD(ShowContextMenu)(DWORD id, POINT* pt, IUnknown* target, IDispatch* reserved) override;
    STDMETHOD(GetHostInfo)(DOCHOSTUIINFO* info) override;
    STDMETHOD(ShowUI)(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* target, IOleInPlaceFrame* frame,
                      IOleInPlaceUIWindow* document) override;
    STDMETHOD(HideUI)() override;
    STDMETHOD(UpdateUI)() override;
    STDMETHOD(EnableModeless)(BOOL enable) override;
    STDMETHOD(OnDocWindowActivate)(BOOL activate) override;
    STDMETHOD(OnFrameWindowActivate)(BOOL activate) override;
    STDMETHOD(ResizeBorder)(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frame) override;
    STDMETHOD(TranslateAccelerator)(LPMSG msg, const GUID* group, DWORD id) override;
    STDMETHOD(GetOptionKeyPath)(LPOLESTR* key, DWORD reserved) override;
    STDMETHOD(GetDropTarget)(IDropTarget* drop, IDropTarget** out) override;
    STDMETHOD(GetExternal)(IDispatch** out) override;
    STDMETHOD(TranslateUrl)(DWORD translate, LPWSTR url, LPWSTR* out) override;
    STDMETHOD(FilterDataObject)(IDataObject* object, IDataObject** out) override;

    // IServiceProvider
    STDMETHOD(QueryService)(REFGUID service, REFIID riid, void** object) override;

    // IOleCommandTarget
    STDMETHOD(QueryStatus)(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT* text) override;
    STDMETHOD(Exec)(const GUID* group, DWORD id, DWORD options, VARIANT* in, VARIANT* out) override;

    // IDispatch: the sink of the browser's events
    STDMETHOD(GetTypeInfoCount)(UINT* count) override;
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** info) override;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    STDMETHOD(Invoke)(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override;

    // IDownloadManager: downloads a page starts are swallowed.
    STDMETHOD(Download)(IMoniker* moniker, IBindCtx* context, DWORD verb, LONG flags, BINDINFO* info,
                        LPCOLESTR headers, LPCOLESTR redirect, UINT codePage) override;

    // The library's accelerator hook.
    LRESULT TranslateAccelerator(MSG* msg) override;

private:
    void HandleNavigateComplete();
    HRESULT ReadScriptError(VARIANT* in);

    IWebBrowser2* m_pWebBrowser2 = nullptr;
    DWORD m_dwCookie = 0;
    LONG m_dwRef = 0;
    UiString m_sHomePage;
    bool m_bAutoNavi = false;
};

}  // namespace SkinUI
