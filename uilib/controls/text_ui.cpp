/*
 * A label that draws word-wrapped text, either plain or as markup. When markup is drawn, PaintText
 * records each link's rectangle and text in fixed arrays. DoEvent hit-tests those rectangles
 * through LinkAt to set the hand cursor, track the hovered link and send "link" with the link's
 * index. Link rectangles exist only after a paint. EstimateSize measures the text to set the fixed
 * width when auto width is on.
 */
#include "text_ui.h"
#include "paint_manager.h"
#include "render_kit.h"
#include <cwchar>

namespace SkinUI {

CTextUI::CTextUI() {
    m_rcTextPadding.left = 2;
    m_rcTextPadding.right = 2;
    m_uTextStyle = DT_WORDBREAK;
}

const wchar_t* CTextUI::GetClass() const { return L"TextUI"; }

void* CTextUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"Text") == 0) return this;
    return CLabelUI::GetInterface(name);
}

// The hand cursor is offered only when enabled and at least one link was recorded.
UINT CTextUI::GetControlFlags() const { return (IsEnabled() && m_nLinks > 0) ? ControlFlagSetCursor : 0; }

int CTextUI::LinkAt(POINT pt) const {
    for (int i = 0; i < m_nLinks; ++i)
        if (PtInRect(&m_rcLinks[i], pt)) return i;
    return -1;
}

void CTextUI::DoEvent(UIEvent& event) {
    if (PassOnWhenMouseDisabled(event)) return;
    switch (event.type) {
    case EventSetCursor:
        if (LinkAt(event.point) >= 0) {
            ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    case EventButtonDown:
    case EventDoubleClick:
        // A press on a link is consumed with a repaint; the notification comes only from a release
        // over a link.
        if (event.type == EventDoubleClick && !IsEnabled()) break;
        if (LinkAt(event.point) >= 0) {
            Invalidate();
            return;
        }
        break;
    case EventButtonUp:
        if (IsEnabled()) {
            int link = LinkAt(event.point);
            if (link >= 0) {
                // The wParam is the link's index, usable with LinkText and LinkRect.
                if (m_pManager) m_pManager->SendNotification(this, L"link", WPARAM(link));
                return;
            }
        }
        break;
    case EventContextMenu:
        return;
    case EventMouseMove:
        if (IsEnabled() && m_nLinks > 0) {
            int link = LinkAt(event.point);
            // A repaint happens only when the hovered link changes; other moves fall through to
            // the label.
            if (link != m_nHoverLink) {
                m_nHoverLink = link;
                Invalidate();
                return;
            }
        }
        break;
    case EventMouseLeave:
        if (IsEnabled() && m_nLinks > 0 && m_nHoverLink != -1) {
            m_nHoverLink = -1;
            Invalidate();
            return;
        }
        break;
    default:
        break;
    }
    CLabelUI::DoEvent(event);
}

SIZE CTextUI::EstimateSize(SIZE available) {
    if (m_pManager) {
        HDC dc = m_pManager->PaintDc();
        // Without the manager's paint DC, a temporary memory DC is used for measuring and deleted
        // afterwards.
        HDC own = dc ? nullptr : CreateCompatibleDC(nullptr);
        if (own) dc = own;
        // The 9999 limits let DT_CALCRECT report the text's full extent; with auto width the text
        // wraps only at that very large width.
        RECT rc = {m_rcTextPadding.left, 0, (m_bAutoWidth ? 9999 : m_cxFixed) - m_rcTextPadding.right, 9999};
        UiString text = GetText();
        if (m_bShowHtml) {
            int links = 0;
            // Null arrays with a count of 0 keep measuring from recording any links.
            DrawMarkupText(dc, m_pManager, rc, text, m_dwTextColor, nullptr, nullptr, links,
                           m_uTextStyle | DT_CALCRECT);
        } else {
            CRenderKit::DrawPlainText(dc, m_pManager, rc, text, m_dwTextColor, m_iFont,
                                      m_uTextStyle | DT_CALCRECT);
        }
        // Example: padding 2 and 2 with a measured width of 80 gives m_cxFixed = 84; the returned
        // size then comes from the base class.
        if (m_bAutoWidth) m_cxFixed = m_rcTextPadding.left + m_rcTextPadding.right + (rc.right - rc.left);
        if (own) DeleteDC(own);
    }
    return CControlUI::EstimateSize(available);
}

void CTextUI::PaintText(HDC hdc) {
    if (m_sText.IsEmpty()) {
        // Empty text clears the count, so links from an earlier paint stop being hit-tested.
        m_nLinks = 0;
        return;
    }
    FillTextColors();
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.right -= m_rcTextPadding.right;
    rc.top += m_rcTextPadding.top;
    rc.bottom -= m_rcTextPadding.bottom;
    DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    if (m_bShowHtml) {
        // m_nLinks goes in as the arrays' size, kMaxLinks; afterwards LinkAt and LinkCount read it
        // as the number of recorded links.
        m_nLinks = kMaxLinks;
        DrawMarkupText(hdc, m_pManager, rc, m_sText, color, m_rcLinks, m_sLinks, m_nLinks, m_uTextStyle);
    } else {
        CRenderKit::DrawPlainText(hdc, m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle);
    }
}

}  // namespace SkinUI
