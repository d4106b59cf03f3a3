/*
 * Implements the option button: a selected flag mirrored into the button state bits, paint
 * overrides that pick selected images and colours, and group membership kept in the window
 * manager. JoinGroup registers under the group name and records the manager in m_pGroupManager.
 * LeaveGroup unregisters through that record, so the destructor and a rename still reach the right
 * manager. Selecting a grouped option deselects every other member of the manager's list and then
 * sends "selectchanged". Deselecting a grouped option sends nothing.
 */
#include "option_ui.h"
#include "paint_manager.h"
#include "render_kit.h"
#include <cwchar>

namespace SkinUI {

COptionUI::COptionUI() {}

COptionUI::~COptionUI() { LeaveGroup(); }

// No-op without a name or a manager. Switching managers first unregisters from the old one, so the
// option does not stay in the old manager's group.
void COptionUI::JoinGroup(CWindowManagerUI* manager) {
    if (m_sGroupName.IsEmpty() || !manager) return;
    if (m_pGroupManager && m_pGroupManager != manager) LeaveGroup();
    manager->JoinOptionGroup(m_sGroupName, this);
    m_pGroupManager = manager;
}

void COptionUI::LeaveGroup() {
    // The record is cleared even when nothing was registered, leaving the option plainly unjoined.
    if (m_pGroupManager && !m_sGroupName.IsEmpty()) m_pGroupManager->LeaveOptionGroup(m_sGroupName, this);
    m_pGroupManager = nullptr;
}

const wchar_t* COptionUI::GetClass() const { return L"OptionUI"; }

void* COptionUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"Option") == 0) return this;
    return CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CWindowManagerUI* manager, CControlUI* parent, bool init) {
    CButtonUI::SetManager(manager, parent, init);
    // Registers only when init is true; a call with init false leaves membership as it was.
    if (init) JoinGroup(m_pManager);
}

void COptionUI::SetGroupName(const wchar_t* name) {
    // Same name: no leave and rejoin, and no re-selection pass.
    if (m_sGroupName == name) return;
    LeaveGroup();
    m_sGroupName = name;
    JoinGroup(m_pManager);
    // Reapplies the current selection under the new group: when selected, this deselects the new
    // group's other members and notifies.
    SetSelected(m_bSelected);
}

void COptionUI::SetSelected(bool selected) {
    m_bSelected = selected;
    if (selected) m_uButtonState |= StateSelected;
    else m_uButtonState &= ~StateSelected;
    // Without a manager there is no member list to walk and no one to notify, so it only repaints.
    if (!m_pManager) {
        Invalidate();
        return;
    }
    if (!m_sGroupName.IsEmpty()) {
        // A grouped option turning off changes no other member and sends no notification.
        if (!selected) {
            Invalidate();
            return;
        }
        UiPtrArray* members = m_pManager->OptionGroupMembers(m_sGroupName);
        for (int i = 0; members && i < members->GetSize(); ++i) {
            COptionUI* other = static_cast<COptionUI*>((*members)[i]);
            // The recursive call passes false, which for a grouped option repaints and returns at
            // the check above, so the walk is only one level deep.
            if (other != this) other->SetSelected(false);
        }
    }
    // Invalidated before the notification, which may delete the option.
    Invalidate();
    m_pManager->SendNotification(this, L"selectchanged");
}

bool COptionUI::Activate() {
    if (!CControlUI::Activate()) return false;
    // Deleted by a "click" listener: no selection left to change.
    if (!Click()) return true;
    // Ungrouped, a click toggles. Grouped, a click only selects, so clicking the selected option
    // leaves it selected.
    if (m_sGroupName.IsEmpty()) SetSelected(!m_bSelected);
    else SetSelected(true);
    return true;
}

void COptionUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    // The &= keeps only the selected bit: hot, pushed and other state bits are dropped on disable,
    // while the selection survives.
    if (!IsEnabled()) m_uButtonState &= StateSelected;
}

void COptionUI::SetSelectedImage(const wchar_t* image) {
    m_sSelectedImage = image;
    Invalidate();
}
void COptionUI::SetSelectedHotImage(const wchar_t* image) {
    m_sSelectedHotImage = image;
    Invalidate();
}
void COptionUI::SetSelectedPushedImage(const wchar_t* image) {
    m_sSelectedPushedImage = image;
    Invalidate();
}
void COptionUI::SetOptionForeImage(const wchar_t* image) {
    m_sOptionForeImage = image;
    Invalidate();
}
void COptionUI::SetSelectedForeImage(const wchar_t* image) {
    m_sSelectedForeImage = image;
    Invalidate();
}

void COptionUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"group") == 0) SetGroupName(value);
    else if (wcscmp(name, L"selected") == 0) SetSelected(ParseBoolValue(value));
    else if (wcscmp(name, L"selectedimage") == 0) SetSelectedImage(value);
    else if (wcscmp(name, L"selectedhotimage") == 0) SetSelectedHotImage(value);
    else if (wcscmp(name, L"selectedpushedimage") == 0) SetSelectedPushedImage(value);
    else if (wcscmp(name, L"foreimage") == 0) SetOptionForeImage(value);
    else if (wcscmp(name, L"selectedforeimage") == 0) SetSelectedForeImage(value);
    else if (wcscmp(name, L"selectedbkcolor") == 0) SetSelectedBkColor(ParseColorValue(value));
    else if (wcscmp(name, L"selectedtextcolor") == 0) SetSelectedTextColor(ParseColorValue(value));
    else CButtonUI::SetAttribute(name, value);
}

void COptionUI::PaintStatusImage(HDC hdc) {
    RefreshState();
    // Order of choice: selected and pushed image, selected and hot image, selected image, selected
    // background colour, then the plain button images. Example: selected and hot with no selected
    // hot image falls through to the selected image.
    if ((m_uButtonState & StatePushed) && (m_uButtonState & StateSelected) && !m_sSelectedPushedImage.IsEmpty()) {
        DrawImage(hdc, m_sSelectedPushedImage);
    } else if ((m_uButtonState & StateHot) && (m_uButtonState & StateSelected) && !m_sSelectedHotImage.IsEmpty()) {
        DrawImage(hdc, m_sSelectedHotImage);
    } else if (m_uButtonState & StateSelected) {
        if (!m_sSelectedImage.IsEmpty()) {
            DrawImage(hdc, m_sSelectedImage);
        } else if (m_dwSelectedBkColor != 0) {
            // The colour fill returns early, so no fore image is drawn over it.
            CRenderKit::FillColor(hdc, m_rcPaint, AdjustColor(m_dwSelectedBkColor));
            return;
        } else {
            PaintButtonImages(hdc);
        }
    } else {
        PaintButtonImages(hdc);
    }
    // Selected with a selected fore image uses that image; every other case, including selected
    // without one, falls back to the plain fore image.
    if ((m_uButtonState & StateSelected) && !m_sSelectedForeImage.IsEmpty()) DrawImage(hdc, m_sSelectedForeImage);
    else if (!m_sOptionForeImage.IsEmpty()) DrawImage(hdc, m_sOptionForeImage);
}

void COptionUI::PaintText(HDC hdc) {
    if (!(m_uButtonState & StateSelected)) {
        CButtonUI::PaintText(hdc);
        return;
    }
    // The selected path draws the text itself, swapping the selected colour into m_dwTextColor for
    // the duration and restoring it at the end, so the swap never outlives the paint.
    RefreshState();
    FillTextColors();
    DWORD saved = m_dwTextColor;
    // Here 0 means unset, so a selected text colour of exactly 0 leaves the normal colour in
    // place.
    if (m_dwSelectedTextColor != 0) m_dwTextColor = m_dwSelectedTextColor;
    if (!m_sText.IsEmpty()) {
        RECT rc = m_rcItem;
        rc.left += m_rcTextPadding.left;
        rc.right -= m_rcTextPadding.right;
        rc.top += m_rcTextPadding.top;
        rc.bottom -= m_rcTextPadding.bottom;
        DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
        if (m_bShowHtml) {
            int links = 0;
            DrawMarkupText(hdc, m_pManager, rc, m_sText, color, nullptr, nullptr, links, m_uTextStyle);
        } else {
            CRenderKit::DrawPlainText(hdc, m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle);
        }
    }
    m_dwTextColor = saved;
}

}  // namespace SkinUI
