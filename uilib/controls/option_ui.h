#pragma once
// A button with a selected state; options of one group select exclusively
// ("selectchanged").
#include "button_ui.h"

namespace SkinUI {

class COptionUI : public CButtonUI {
public:
    COptionUI();
    ~COptionUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetManager(CWindowManagerUI* manager, CControlUI* parent, bool init = true) override;
    bool Activate() override;
    void SetEnabled(bool enabled = true) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintStatusImage(HDC hdc) override;
    void PaintText(HDC hdc) override;
    virtual void SetSelected(bool selected);

    bool IsSelected() const { return m_bSelected; }
    const UiString& GetGroupName() const { return m_sGroupName; }
    void SetGroupName(const wchar_t* name);
    void SetSelectedImage(const wchar_t* image);
    void SetSelectedHotImage(const wchar_t* image);
    void SetSelectedPushedImage(const wchar_t* image);
    void SetOptionForeImage(const wchar_t* image);
    void SetSelectedForeImage(const wchar_t* image);
    void SetSelectedBkColor(DWORD color) { m_dwSelectedBkColor = color; }
    void SetSelectedTextColor(DWORD color) { m_dwSelectedTextColor = color; }

protected:
    void JoinGroup(CWindowManagerUI* manager);
    void LeaveGroup();

    bool m_bSelected = false;
    // The manager whose group holds this option: the layout builder binds a
    // manager only while it applies attributes, so the option may no longer
    // have a manager when it has to leave the group again.
    CWindowManagerUI* m_pGroupManager = nullptr;
    UiString m_sGroupName;
    DWORD m_dwSelectedBkColor = 0;
    DWORD m_dwSelectedTextColor = 0;
    UiString m_sSelectedImage;
    UiString m_sSelectedHotImage;
    UiString m_sSelectedPushedImage;
    UiString m_sOptionForeImage;
    UiString m_sSelectedForeImage;
};

}  // namespace SkinUI
