#pragma once
// The Shockwave Flash player in a skinned window: the ActiveX host preset to
// the player's class, with a sink that takes every player event and does
// nothing with it. Without a player installed, creation fails and nothing is
// drawn.
#include "active_x_ui.h"
#include "paint_manager.h"

namespace SkinUI {

extern const IID kIidShockwaveFlash;
extern const IID kDiidShockwaveFlashEvents;

class CFlashUI : public CActiveXUI, public IDispatch, public ITranslateAccelerator {
public:
    CFlashUI();
    ~CFlashUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void ReleaseControl() override;
    bool DoCreateControl() override;

    // The player's IShockwaveFlash, as an IUnknown (null without a player).
    IUnknown* GetPlayer() const { return m_pFlash; }
    DWORD EventCookie() const { return m_dwCookie; }
    HRESULT RegisterEventHandler(bool on);

    // IUnknown and IDispatch: the sink of the player's events.
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(GetTypeInfoCount)(UINT* count) override;
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** info) override;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    STDMETHOD(Invoke)(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override;

    LRESULT TranslateAccelerator(MSG* msg) override;

private:
    IUnknown* m_pFlash = nullptr;
    LONG m_dwRef = 0;
    DWORD m_dwCookie = 0;
};

}  // namespace SkinUI
