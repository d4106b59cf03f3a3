#pragma once
// Shows exactly one of its children (a page) at a time and reports a change
// of page ("tabselect"); buttons select pages through "ITabSelect".
#include "container_ui.h"
#include "tab_select.h"

namespace SkinUI {

class CTabLayoutUI : public CContainerUI, public ITabSelectUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    void RemoveAll() override;
    void SetPos(RECT rc) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;

    int GetCurSel() const { return m_iCurSel; }
    virtual bool SelectItem(CControlUI* control);
    bool SelectItem(int index) override;

private:
    bool ShowsNoPage() const;

    int m_iCurSel = -1;
};

}  // namespace SkinUI
