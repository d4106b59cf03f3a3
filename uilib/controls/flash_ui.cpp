/*
 * Hosts the player through the ActiveX base. The constructor parses the player's class id into
 * m_clsid. DoCreateControl then queries the player interface, connects this object as the event
 * sink and hooks accelerators, and ReleaseControl undoes those steps in reverse before the base
 * release. The sink answers only for IUnknown, IDispatch and the player's event interface.
 */
#include "flash_ui.h"
#include <cwchar>

namespace SkinUI {

namespace {

const wchar_t kFlashClsid[] = L"{D27CDB6E-AE6D-11CF-96B8-444553540000}";

}  // namespace

extern const IID kIidShockwaveFlash = {0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
extern const IID kDiidShockwaveFlashEvents = {0xD27CDB6D, 0xAE6D, 0x11CF,
                                              {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

CFlashUI::CFlashUI() {
    CLSID clsid = GUID_NULL;
    // m_clsid is left untouched when the string fails to parse.
    if (SUCCEEDED(CLSIDFromString(const_cast<LPOLESTR>(kFlashClsid), &clsid))) m_clsid = clsid;
}

// Disconnects events and releases the player while this object is still whole.
CFlashUI::~CFlashUI() { CFlashUI::ReleaseControl(); }

// Named like every other control class (tag and "UI").
const wchar_t* CFlashUI::GetClass() const { return L"FlashUI"; }

void* CFlashUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"Flash") == 0) return this;
    return CActiveXUI::GetInterface(name);
}

bool CFlashUI::DoCreateControl() {
    if (!CActiveXUI::DoCreateControl()) return false;
    // A failed query leaves m_pFlash null, which makes RegisterEventHandler return S_FALSE without
    // connecting; creation still reports success.
    if (FAILED(GetControl(kIidShockwaveFlash, reinterpret_cast<void**>(&m_pFlash)))) m_pFlash = nullptr;
    RegisterEventHandler(true);
    // Registered like the browser's: the player sees its keys while it has
    // the focus.
    HookAccelerator(this, true);
    return true;
}

void CFlashUI::ReleaseControl() {
    HookAccelerator(this, false);
    RegisterEventHandler(false);
    if (m_pFlash) {
        m_pFlash->Release();
        m_pFlash = nullptr;
    }
    CActiveXUI::ReleaseControl();
}

HRESULT CFlashUI::RegisterEventHandler(bool on) {
    if (!m_pFlash) return S_FALSE;
    // A nonzero cookie means connected, so a request for the current state returns S_OK without
    // reconnecting or disconnecting twice.
    if (on == (m_dwCookie != 0)) return S_OK;
    return ConnectEvents(m_pFlash, kDiidShockwaveFlashEvents, static_cast<IDispatch*>(this), on, m_dwCookie);
}

STDMETHODIMP CFlashUI::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Every other interface is refused, so the player can use this object only as an event
    // dispatch.
    if (riid != IID_IUnknown && riid != IID_IDispatch && riid != kDiidShockwaveFlashEvents) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

// The layout owns the control's life: the count never frees it.
STDMETHODIMP_(ULONG) CFlashUI::AddRef() { return ULONG(InterlockedIncrement(&m_dwRef)); }
// Neither count reaching zero deletes the object.
STDMETHODIMP_(ULONG) CFlashUI::Release() { return ULONG(InterlockedDecrement(&m_dwRef)); }

STDMETHODIMP CFlashUI::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
STDMETHODIMP CFlashUI::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
STDMETHODIMP CFlashUI::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
// Every event is accepted and dropped.
STDMETHODIMP CFlashUI::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) { return S_OK; }

LRESULT CFlashUI::TranslateAccelerator(MSG* msg) { return TranslateInHost(m_pFlash, msg); }

}  // namespace SkinUI
