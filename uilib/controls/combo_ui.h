#pragma once
// Drop-down selector: a container of list items that shows only the current
// item; a click opens a pop-up window holding the very same item controls.
#include "container_ui.h"
#include "list_info.h"
#include "paint_manager.h"
#include "window_wnd.h"

namespace SkinUI {

class CComboUI;
class CVerticalLayoutUI;

// The drop-down: a borderless pop-up with a paint manager of its own whose
// root layout borrows the combo's items while it is open. It deletes itself
// when its window is gone.
class CComboWnd : public CWindowWnd, public INotifyUI {
public:
    CComboWnd();
    ~CComboWnd() override;

    // Places the pop-up under (or above) the owner and opens it; false when
    // the window could not be created (the object is then still to delete).
    bool Init(CComboUI* owner);
    void EnsureVisible(int index);
    void Scroll(int dx, int dy);
    // The combo gives up an item (removed, or the combo goes): the pop-up
    // must not keep it.
    void DropItem(CControlUI* item);
    // Gives the items back to the combo's manager (once, by whatever road the
    // window goes); with focus the combo takes the focus too.
    void HandBack(bool focus);
    void DetachOwner() { m_pOwner = nullptr; }
    bool HoldsItems() const { return m_bHoldsItems; }
    CVerticalLayoutUI* Layout() const { return m_pLayout; }
    CWindowManagerUI* Manager() { return &m_pm; }

    const wchar_t* GetWindowClassName() const override;
    UINT GetClassStyle() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;
    void Notify(NotifyRecord& msg) override;

private:
    CWindowManagerUI m_pm;
    CComboUI* m_pOwner = nullptr;
    CVerticalLayoutUI* m_pLayout = nullptr;
    int m_iOldSel = -1;
    bool m_bHoldsItems = false;
};

class CComboUI : public CContainerUI, public IListOwnerUI {
    friend class CComboWnd;

public:
    CComboUI();
    ~CComboUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;
    bool Activate() override;
    UiString GetText() const override;
    void SetPos(RECT rc) override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(UIEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE EstimateSize(SIZE available) override;
    void DoPaint(HDC hdc, const RECT& paint) override;
    void PaintStatusImage(HDC hdc) override;
    void PaintText(HDC hdc) override;

    bool SetItemIndex(CControlUI* control, int index) override;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;

    ListInfo* GetListInfo() override { return &m_ListInfo; }
    int GetCurSel() const override { return m_iCurSel; }
    bool SelectItem(int index, bool takeFocus = false) override;

    // The open drop-down, null while closed.
    CComboWnd* GetDropWindow() const { return m_pWindow; }
    UINT GetButtonState() const { return m_uButtonState; }

    const UiString& GetDropBoxAttributeList() const { return m_sDropBoxAttributes; }
    void SetDropBoxAttributeList(const wchar_t* list) { m_sDropBoxAttributes = list; }
    UiSize GetDropBoxSize() const { return m_szDropBox; }
    void SetDropBoxSize(SIZE size) { m_szDropBox = size; }
    UiRect GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT rc);
    void SetNormalImage(const wchar_t* image);
    void SetHotImage(const wchar_t* image);
    void SetPushedImage(const wchar_t* image);
    void SetFocusedImage(const wchar_t* image);
    void SetDisabledImage(const wchar_t* image);
    void SetItemTextPadding(RECT rc);
    void SetItemTextColor(DWORD color);
    void SetItemShowHtml(bool on);
    void SetItemBkColor(DWORD color) { m_ListInfo.bkColor = color; }
    void SetItemBkImage(const wchar_t* image) { m_ListInfo.bkImage = image; }
    void SetAlternateBk(bool on) { m_ListInfo.alternateBk = on; }
    void SetSelectedItemTextColor(DWORD color) { m_ListInfo.selectedTextColor = color; }
    void SetSelectedItemBkColor(DWORD color) { m_ListInfo.selectedBkColor = color; }
    void SetSelectedItemImage(const wchar_t* image) { m_ListInfo.selectedImage = image; }
    void SetHotItemTextColor(DWORD color) { m_ListInfo.hotTextColor = color; }
    void SetHotItemBkColor(DWORD color) { m_ListInfo.hotBkColor = color; }
    void SetHotItemImage(const wchar_t* image) { m_ListInfo.hotImage = image; }
    void SetDisabledItemTextColor(DWORD color) { m_ListInfo.disabledTextColor = color; }
    void SetDisabledItemBkColor(DWORD color) { m_ListInfo.disabledBkColor = color; }
    void SetDisabledItemImage(const wchar_t* image) { m_ListInfo.disabledImage = image; }
    void SetItemLineColor(DWORD color) { m_ListInfo.lineColor = color; }

protected:
    // Selects the first selectable item from an index in a direction.
    void StepSelection(int from, bool forward);
    // Index and owner of every list item from first on.
    void RenumberFrom(int first, int last = -1);
    // Draws one state image; a failing image is cleared so it is not tried
    // again. True when it was drawn.
    bool DrawStateImage(HDC hdc, UiString& image);

    CComboWnd* m_pWindow = nullptr;
    int m_iCurSel = -1;
    UiRect m_rcTextPadding;
    UiString m_sDropBoxAttributes;
    UiSize m_szDropBox{0, 150};
    UINT m_uButtonState = 0;
    UiString m_sNormalImage;
    UiString m_sHotImage;
    UiString m_sPushedImage;
    UiString m_sFocusedImage;
    UiString m_sDisabledImage;
    ListInfo m_ListInfo;
};

}  // namespace SkinUI
