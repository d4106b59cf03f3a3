#pragma once
// Embeds one ActiveX control, named by a CLSID or ProgID and optionally
// loaded from a DLL beside the program. The control runs windowless when it
// agrees to (drawn into the window's paint DC, fed through the manager's
// message filters), otherwise in a child window of its own.
#include <ole2.h>
#include <ocidl.h>
#include "control_ui.h"
#include "window_wnd.h"

namespace SkinUI {

class CActiveXCtrl;
class ITranslateAccelerator;

class CActiveXUI : public CControlUI, public IMessageFilterUI {
    friend class CActiveXCtrl;
    friend class CActiveXWnd;

public:
    CActiveXUI();
    ~CActiveXUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetPos(RECT rc) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void DoPaint(HDC hdc, const RECT& paint) override;

    virtual void ReleaseControl();
    virtual bool DoCreateControl();

    LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    // False for GUID_NULL, which names nothing.
    bool SetCLSID(REFCLSID clsid);
    CLSID GetCLSID() const { return m_clsid; }
    bool IsDelayCreate() const { return m_bDelayCreate; }
    void SetDelayCreate(bool on);
    bool IsCreated() const { return m_bCreated; }
    HRESULT GetControl(REFIID iid, void** out);
    const UiString& GetModuleName() const { return m_sModuleName; }
    // Only a plain file name is taken, and it is looked for in the program's
    // own folder: a layout never makes the program load code from elsewhere.
    void SetModuleName(const wchar_t* name);
    HWND GetHostWindow() const { return m_hwndHost; }
    CActiveXCtrl* Site() const { return m_pControl; }

protected:
    // Connects (on) or disconnects the sink to the events iid of source;
    // cookie holds the connection. Returns the last call's result.
    static HRESULT ConnectEvents(IUnknown* source, REFIID events, IUnknown* sink, bool on, DWORD& cookie);
    // Offers a key message to object's in-place active part while the
    // keyboard focus is the host window or inside it: S_FALSE for other
    // messages or elsewhere, E_NOTIMPL without an object.
    HRESULT TranslateInHost(IUnknown* object, MSG* msg) const;
    // Joins (on) or leaves the manager's accelerator filters, once.
    void HookAccelerator(ITranslateAccelerator* hook, bool on);

    CLSID m_clsid;
    UiString m_sModuleName;
    bool m_bCreated = false;
    bool m_bDelayCreate = true;
    IOleObject* m_pUnk = nullptr;
    CActiveXCtrl* m_pControl = nullptr;
    HWND m_hwndHost = nullptr;

private:
    bool CreateFromModule(IUnknown** object);
    HMODULE m_hModule = nullptr;
    bool m_bFilterAdded = false;
    bool m_bAcceleratorHooked = false;
};

}  // namespace SkinUI
