/*
 * Implements three list row controls. CListElementUI keeps index, owner, selection and button
 * state in a ListItemCore and forwards most events to the owner list. CListLabelElementUI draws
 * one text, taking font, padding, colours and style from the owner's ListInfo. CListTextElementUI
 * draws one text per column, taking each from the list's text source when there is one, and
 * records link rectangles while painting so that later mouse events can hit-test them. Link
 * hit-testing therefore rests on the last paint, because DrawItemText rebuilds the link count and
 * rectangles each time it runs.
 */
#include "list_element_ui.h"
#include "paint_manager.h"
#include "render_kit.h"
#include <cwchar>

namespace SkinUI {

// The element base.

CListElementUI::CListElementUI() {}

const wchar_t* CListElementUI::GetClass() const { return L"ListElementUI"; }

void* CListElementUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"ListItem") == 0) return static_cast<IListItemUI*>(this);
    if (wcscmp(name, L"ListElement") == 0) return static_cast<CListElementUI*>(this);
    return CControlUI::GetInterface(name);
}

UINT CListElementUI::GetControlFlags() const { return 0x04; }

void CListElementUI::SetOwner(CControlUI* owner) { m_item.SetOwner(owner); }

bool CListElementUI::Select(bool select) { return m_item.Select(this, select); }

bool CListElementUI::Activate() {
    // The notification goes out only when the control base accepts the activation.
    if (!CControlUI::Activate()) return false;
    if (m_pManager) m_pManager->SendNotification(this, L"itemactivate");
    return true;
}

void CListElementUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    m_item.AfterVisibilityChange(this);
}

void CListElementUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    m_item.AfterEnabledChange(this);
}


bool CListElementUI::PassOnWhenMouseDisabled(UIEvent& event) {
    // Only mouse-type events are intercepted, and only while mouse input is off; anything else
    // returns false and is handled normally.
    if (IsMouseEnabled() || !IsMouseEventType(event.type)) return false;
    if (m_item.owner) m_item.owner->DoEvent(event);
    else CListElementUI::DoEvent(event);
    return true;
}

void CListElementUI::DoEvent(UIEvent& event) {
    if (PassOnWhenMouseDisabled(event)) return;
    // The base lets the core handle only double-clicks and key presses. Subclasses such as the
    // label element give the core the other event types before calling here.
    if ((event.type == EventDoubleClick || event.type == EventKeyDown) && m_item.HandleRowEvent(this, event)) return;
    // Whatever is not consumed goes to the owner list, or to the plain control handler without an
    // owner.
    if (m_item.owner) m_item.owner->DoEvent(event);
    else CControlUI::DoEvent(event);
}

void CListElementUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // Any value selects: the attribute's presence is what counts.
    if (wcscmp(name, L"selected") == 0) Select(true);
    else CControlUI::SetAttribute(name, value);
}

// The label element.

const wchar_t* CListLabelElementUI::GetClass() const { return L"ListLabelElementUI"; }

void* CListLabelElementUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"ListLabelElement") == 0) return static_cast<CListLabelElementUI*>(this);
    return CListElementUI::GetInterface(name);
}

void CListLabelElementUI::DoEvent(UIEvent& event) {
    if (PassOnWhenMouseDisabled(event)) return;
    // Every type except double-click and key-down goes to the core here. Those two reach the core
    // in the base, so each event type gets at most one core pass.
    if (event.type != EventDoubleClick && event.type != EventKeyDown && m_item.HandleRowEvent(this, event)) return;
    CListElementUI::DoEvent(event);
}

// Fixed sizes win when they are set. A zero height becomes font height plus vertical text padding
// plus 8. For example, tmHeight 16 with top and bottom padding of 2 gives cy 28. A zero width is
// measured by drawing the text with DT_CALCRECT into a rectangle 9999 wide.
SIZE CListLabelElementUI::EstimateSize(SIZE available) {
    SIZE none = {0, 0};
    // Without an owner there is no ListInfo to size from, so the result is zero even when fixed
    // sizes are set.
    if (!m_item.owner) return none;
    ListInfo* info = m_item.owner->GetListInfo();
    SIZE s = {m_cxFixed, m_cyFixed};
    // Without a paint manager the font height counts as zero, and the height is just padding plus
    // 8.
    const int textHeight = m_pManager ? m_pManager->FontRecord(info->font)->tm.tmHeight : 0;
    if (s.cy == 0) s.cy = textHeight + info->textPadding.top + info->textPadding.bottom + 8;
    if (s.cx == 0 && m_pManager) {
        RECT rc = {0, 0, 9999, s.cy};
        // Horizontal alignment bits are cleared and DT_CALCRECT is added, so the rectangle shrinks
        // to the text's own width from the left edge.
        const UINT style = DT_SINGLELINE | DT_CALCRECT | (info->textStyle & ~(DT_CENTER | DT_RIGHT));
        // Measuring needs a DC even before the window exists.
        HDC dc = m_pManager->PaintDc();
        // A memory DC compatible with the screen is created only when the manager has no paint DC,
        // and it is deleted right after measuring.
        HDC own = dc ? nullptr : CreateCompatibleDC(nullptr);
        if (info->showHtml) {
            int links = 0;
            DrawMarkupText(dc ? dc : own, m_pManager, rc, m_sText, 0, nullptr, nullptr, links, style);
        } else {
            CRenderKit::DrawPlainText(dc ? dc : own, m_pManager, rc, m_sText, 0, info->font, style);
        }
        if (own) DeleteDC(own);
        // For example, text measuring 40 wide with left and right padding of 4 gives cx 48.
        s.cx = rc.right - rc.left + info->textPadding.left + info->textPadding.right;
    }
    (void)available;
    return s;
}

void CListLabelElementUI::DoPaint(HDC hdc, const RECT& paint) {
    // Nothing is drawn when the row misses the dirty rectangle; the background goes first and the
    // text is drawn over it.
    if (!IntersectRect(&m_rcPaint, &paint, &m_rcItem)) return;
    DrawItemBk(hdc, m_rcItem);
    DrawItemText(hdc, m_rcItem);
}

void CListLabelElementUI::DrawItemBk(HDC hdc, const RECT&) {
    if (!m_item.owner) return;
    DrawListItemBk(this, hdc, m_item.owner->GetListInfo(), m_item.index, m_item.PaintState(this), m_sBkImage);
}

void CListLabelElementUI::DrawItemText(HDC hdc, const RECT& rcItem) {
    // An empty text or a row without an owner draws nothing, not even with markup on.
    if (m_sText.IsEmpty() || !m_item.owner) return;
    ListInfo* info = m_item.owner->GetListInfo();
    // The colour comes from the ListInfo according to the core's paint state.
    const DWORD color = ListItemTextColor(info, m_item.PaintState(this));
    RECT rc = rcItem;
    rc.left += info->textPadding.left;
    rc.right -= info->textPadding.right;
    rc.top += info->textPadding.top;
    rc.bottom -= info->textPadding.bottom;
    // DT_SINGLELINE is always added, so the list's text style cannot make the text wrap.
    const UINT style = DT_SINGLELINE | info->textStyle;
    if (info->showHtml) {
        int links = 0;
        // The link arrays are null and the count is zero, so markup is drawn but no link
        // rectangles are kept.
        DrawMarkupText(hdc, m_pManager, rc, m_sText, color, nullptr, nullptr, links, style);
    } else {
        CRenderKit::DrawPlainText(hdc, m_pManager, rc, m_sText, color, info->font, style);
    }
}

}  // namespace SkinUI

namespace SkinUI {

// The text element.

CListTextElementUI::CListTextElementUI() {}

CListTextElementUI::~CListTextElementUI() {
    // The array holds UiString pointers created with new in SetText; the element owns them and
    // deletes each one here.
    for (int i = 0; i < m_aTexts.GetSize(); ++i) delete static_cast<UiString*>(m_aTexts[i]);
}

const wchar_t* CListTextElementUI::GetClass() const { return L"ListTextElementUI"; }

void* CListTextElementUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"ListTextElement") == 0) return static_cast<CListTextElementUI*>(this);
    return CListLabelElementUI::GetInterface(name);
}

// 0x02 is added to the base flags only while the element is enabled and the last paint recorded at
// least one link.
UINT CListTextElementUI::GetControlFlags() const { return (IsEnabled() && m_nLinks > 0) ? 0x06 : 0x04; }

void CListTextElementUI::SetOwner(CControlUI* owner) {
    CListElementUI::SetOwner(owner);
    // The list interface is cached for the text source and for mouse forwarding. It is null when
    // there is no owner or the owner gives no IList interface.
    m_pListOwner = owner ? static_cast<IListUI*>(owner->GetInterface(L"IList")) : nullptr;
}

const wchar_t* CListTextElementUI::GetText(int column) const {
    // A stored null pointer yields null rather than an empty string.
    UiString* text = static_cast<UiString*>(m_aTexts.GetAt(column));
    return text ? text->GetData() : nullptr;
}

void CListTextElementUI::SetText(int column, const wchar_t* text) {
    // Columns outside 0 to kMaxListColumns-1 are ignored. Setting column 3 on an empty element
    // first creates empty strings for columns 0 to 2.
    if (column < 0 || column >= kMaxListColumns) return;
    while (m_aTexts.GetSize() <= column) m_aTexts.Add(new UiString);
    *static_cast<UiString*>(m_aTexts[column]) = text;
    // The row is invalidated after every store, even when the text is unchanged.
    InvalidateListItem(this);
}

void CListTextElementUI::DoEvent(UIEvent& event) {
    // With mouse input off, mouse events go to the cached list interface rather than to the item
    // core's owner.
    if (!IsMouseEnabled() && IsMouseEventType(event.type)) {
        if (m_pListOwner) m_pListOwner->DoEvent(event);
        else CListLabelElementUI::DoEvent(event);
        return;
    }
    if (event.type == EventSetCursor) {
        // These are the rectangles recorded by the last DrawItemText, so hit-testing before the
        // first paint finds nothing.
        for (int i = 0; i < m_nLinks; ++i) {
            if (PtInRect(&m_rcLinks[i], event.point)) {
                ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
                return;
            }
        }
    }
    if (event.type == EventButtonUp && IsEnabled()) {
        for (int i = 0; i < m_nLinks; ++i) {
            if (PtInRect(&m_rcLinks[i], event.point)) {
                // The index counts links across all columns in drawing order, starting at zero.
                if (m_pManager) m_pManager->SendNotification(this, L"link", WPARAM(i));
                return;
            }
        }
    }
    if (m_nLinks > 0 && event.type == EventMouseMove) {
        int hot = -1;
        // The first link whose rectangle contains the point becomes hot.
        for (int i = 0; i < m_nLinks && hot < 0; ++i)
            if (PtInRect(&m_rcLinks[i], event.point)) hot = i;
        // The element repaints only when the hovered link changes; -1 means no link is hot.
        if (hot != m_nHoverLink) {
            InvalidateListItem(this);
            m_nHoverLink = hot;
        }
    }
    // Leaving the element clears the hover and repaints, but only when a link was hot.
    if (m_nLinks > 0 && event.type == EventMouseLeave && m_nHoverLink != -1) {
        InvalidateListItem(this);
        m_nHoverLink = -1;
    }
    // Every event not consumed by a link still reaches the label element's handling.
    CListLabelElementUI::DoEvent(event);
}

// The width is never measured here, so a zero fixed width stays zero. Without an owner the fixed
// sizes come back unchanged. A zero height follows the label rule of font height plus vertical
// padding plus 8.
SIZE CListTextElementUI::EstimateSize(SIZE) {
    SIZE s = {m_cxFixed, m_cyFixed};
    if (!m_item.owner) return s;
    ListInfo* info = m_item.owner->GetListInfo();
    if (s.cy == 0 && m_pManager)
        s.cy = m_pManager->FontRecord(info->font)->tm.tmHeight + info->textPadding.top + info->textPadding.bottom + 8;
    return s;
}

void CListTextElementUI::DrawItemText(HDC hdc, const RECT& rcItem) {
    if (!m_item.owner) return;
    ListInfo* info = m_item.owner->GetListInfo();
    const DWORD color = ListItemTextColor(info, m_item.PaintState(this));
    IListTextSourceUI* source = m_pListOwner ? m_pListOwner->GetTextSource() : nullptr;
    // The link count starts from zero on each paint and is rebuilt column by column.
    m_nLinks = 0;
    // Columns beyond kMaxListColumns are not drawn even when the list reports more.
    const int columns = info->columnCount < kMaxListColumns ? info->columnCount : kMaxListColumns;
    for (int i = 0; i < columns; ++i) {
        // Each cell spans its header column's left and right from ListInfo and the row's own top
        // and bottom, all inset by the text padding.
        RECT rc = {info->columns[i].left + info->textPadding.left, rcItem.top + info->textPadding.top,
                   info->columns[i].right - info->textPadding.right, rcItem.bottom - info->textPadding.bottom};
        // A text source on the list takes precedence over texts stored with SetText; a null cell
        // text draws as empty.
        const wchar_t* text = source ? source->GetCellText(this, m_item.index, i) : GetText(i);
        if (!text) text = L"";
        if (info->showHtml) {
            // Each column may add only as many links as slots remain, written into the next free
            // slots, and the count used comes back in links. For example, 3 links in column 0
            // leave 5 slots for column 1, starting at index 3.
            int links = kMaxLinks - m_nLinks;
            DrawMarkupText(hdc, m_pManager, rc, text, color, &m_rcLinks[m_nLinks], &m_sLinks[m_nLinks], links,
                           DT_SINGLELINE | info->textStyle);
            m_nLinks += links;
        } else {
            CRenderKit::DrawPlainText(hdc, m_pManager, rc, text, color, info->font, DT_SINGLELINE | info->textStyle);
        }
    }
    // Unused slots are cleared so rectangles from an earlier paint cannot be hit.
    for (int i = m_nLinks; i < kMaxLinks; ++i) {
        m_rcLinks[i] = UiRect();
        m_sLinks[i].Empty();
    }
}

}  // namespace SkinUI
