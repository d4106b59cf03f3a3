/*
 * Stores and paints a label's text. SetAttribute maps skin attributes onto DrawText style bits,
 * colors, font index, padding and effect settings. EstimateSize measures the text when auto width
 * is on, and PaintText draws it inside the padded rectangle as plain or markup text. With
 * enabledeffect set, text goes to a separate effect buffer and PaintText draws nothing.
 */
#include "label_ui.h"
#include "paint_manager.h"
#include "render_kit.h"
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

CLabelUI::CLabelUI() {}

const wchar_t* CLabelUI::GetClass() const { return L"LabelUI"; }

void* CLabelUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"Label") == 0) return this;
    return CControlUI::GetInterface(name);
}

// With effects on, reads come from the effect buffer, matching what SetText writes.
UiString CLabelUI::GetText() const { return m_effects.enabledEffect ? m_sEffectText : m_sText; }

void CLabelUI::SetText(const wchar_t* text) {
    if (m_effects.enabledEffect) {
        // Effect text bypasses CControlUI::SetText, so m_sText, the text PaintText draws, stays
        // unchanged.
        m_sEffectText = text;
        return;
    }
    CControlUI::SetText(text);
}

// With the mouse disabled, mouse events go to the parent; without a parent the qualified call runs
// CLabelUI::DoEvent directly, skipping any override. Returns true when the event was passed on.
bool CLabelUI::PassOnWhenMouseDisabled(UIEvent& event) {
    if (IsMouseEnabled() || !IsMouseEventType(event.type)) return false;
    if (m_pParent) m_pParent->DoEvent(event);
    else CLabelUI::DoEvent(event);
    return true;
}

void CLabelUI::DoEvent(UIEvent& event) {
    // Focus changes only record the flag; they do not reach CControlUI::DoEvent.
    if (event.type == EventSetFocus) {
        m_bFocused = true;
        return;
    }
    if (event.type == EventKillFocus) {
        m_bFocused = false;
        return;
    }
    CControlUI::DoEvent(event);
}

bool CLabelUI::IsAutoWidth() const { return m_bAutoWidth; }
void CLabelUI::SetAutoWidth(bool on) { m_bAutoWidth = on; }

void CLabelUI::SetTextColor(DWORD color) {
    m_dwTextColor = color;
    Invalidate();
}
void CLabelUI::SetDisabledTextColor(DWORD color) {
    m_dwDisabledTextColor = color;
    Invalidate();
}
void CLabelUI::SetFont(int index) {
    m_iFont = index;
    Invalidate();
}
void CLabelUI::SetTextStyle(UINT style) {
    m_uTextStyle = style;
    Invalidate();
}
void CLabelUI::SetTextPadding(RECT rc) {
    m_rcTextPadding = rc;
    Invalidate();
}
void CLabelUI::SetShowHtml(bool on) {
    // An unchanged value skips the repaint.
    if (m_bShowHtml == on) return;
    m_bShowHtml = on;
    Invalidate();
}

void CLabelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"align") == 0) {
        // These are substring tests applied in order, so "left center" ends up centered; "left"
        // and "right" also clear DT_SINGLELINE while "center" keeps it.
        if (wcsstr(value, L"left")) m_uTextStyle &= ~(DT_CENTER | DT_RIGHT | DT_SINGLELINE);
        if (wcsstr(value, L"center")) {
            m_uTextStyle |= DT_CENTER;
            m_uTextStyle &= ~DT_RIGHT;
        }
        if (wcsstr(value, L"right")) {
            m_uTextStyle |= DT_RIGHT;
            m_uTextStyle &= ~(DT_CENTER | DT_SINGLELINE);
        }
    } else if (wcscmp(name, L"valign") == 0) {
        // Each vertical choice sets DT_SINGLELINE, since DrawText honors DT_VCENTER and DT_BOTTOM
        // only on single lines.
        if (wcsstr(value, L"top")) {
            m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM);
            m_uTextStyle |= DT_SINGLELINE;
        }
        if (wcsstr(value, L"vcenter")) {
            m_uTextStyle &= ~DT_BOTTOM;
            m_uTextStyle |= DT_VCENTER | DT_SINGLELINE;
        }
        if (wcsstr(value, L"bottom")) {
            m_uTextStyle &= ~DT_VCENTER;
            m_uTextStyle |= DT_BOTTOM | DT_SINGLELINE;
        }
    } else if (wcscmp(name, L"endellipsis") == 0) {
        if (ParseBoolValue(value)) m_uTextStyle |= DT_END_ELLIPSIS;
        else m_uTextStyle &= ~DT_END_ELLIPSIS;
    } else if (wcscmp(name, L"font") == 0) {
        // wcstol reads the leading digits; a value that is not a number gives font 0.
        SetFont(int(wcstol(value, nullptr, 10)));
    } else if (wcscmp(name, L"textcolor") == 0) {
        SetTextColor(ParseColorValue(value));
    } else if (wcscmp(name, L"disabledtextcolor") == 0) {
        SetDisabledTextColor(ParseColorValue(value));
    } else if (wcscmp(name, L"textpadding") == 0) {
        SetTextPadding(ParseRectValue(value));
    } else if (wcscmp(name, L"showhtml") == 0) {
        SetShowHtml(ParseBoolValue(value));
    } else if (wcscmp(name, L"enabledeffect") == 0) {
        // The effect settings here are only stored; while enabledeffect is on, PaintText draws
        // nothing.
        m_effects.enabledEffect = ParseBoolValue(value);
    } else if (wcscmp(name, L"transshadow") == 0) {
        m_effects.transShadow = int(wcstol(value, nullptr, 10));
    } else if (wcscmp(name, L"transtext") == 0) {
        m_effects.transText = int(wcstol(value, nullptr, 10));
    } else if (wcscmp(name, L"transshadow1") == 0) {
        m_effects.transShadow1 = int(wcstol(value, nullptr, 10));
    } else if (wcscmp(name, L"transtext1") == 0) {
        m_effects.transText1 = int(wcstol(value, nullptr, 10));
    } else if (wcscmp(name, L"transstroke") == 0) {
        m_effects.transStroke = int(wcstol(value, nullptr, 10));
    } else if (wcscmp(name, L"gradientangle") == 0) {
        m_effects.gradientAngle = int(wcstol(value, nullptr, 10));
    } else if (wcscmp(name, L"gradientlength") == 0) {
        m_effects.gradientLength = int(wcstol(value, nullptr, 10));
    } else if (wcscmp(name, L"enabledstroke") == 0) {
        m_effects.enabledStroke = ParseBoolValue(value);
    } else if (wcscmp(name, L"enabledshadow") == 0) {
        m_effects.enabledShadow = ParseBoolValue(value);
    } else if (wcscmp(name, L"textcolor1") == 0) {
        m_effects.textColor1 = ParseColorValue(value);
    } else if (wcscmp(name, L"textshadowcolora") == 0) {
        m_effects.shadowColorA = ParseColorValue(value);
    } else if (wcscmp(name, L"textshadowcolorb") == 0) {
        m_effects.shadowColorB = ParseColorValue(value);
    } else if (wcscmp(name, L"strokecolor") == 0) {
        m_effects.strokeColor = ParseColorValue(value);
    } else if (wcscmp(name, L"shadowoffset") == 0) {
        // Read and dropped: the effects are never drawn.
    } else if (wcscmp(name, L"autocalcwidth") == 0) {
        SetAutoWidth(ParseBoolValue(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

void CLabelUI::FillTextColors() {
    if (!m_pManager) return;
    // Zero counts as unset, so an explicit color of 0 is also replaced by the manager's default.
    if (m_dwTextColor == 0) m_dwTextColor = m_pManager->TextColor();
    if (m_dwDisabledTextColor == 0) m_dwDisabledTextColor = m_pManager->DisabledTextColor();
}

SIZE CLabelUI::EstimateSize(SIZE available) {
    if (m_bAutoWidth && m_pManager) {
        RECT rc = {0, 0, 0, 0};
        UiString text = GetText();
        // Measuring needs a DC even before the window exists.
        HDC dc = m_pManager->PaintDc();
        // A memory DC is made only when the manager has none, and it is deleted right after
        // measuring.
        HDC own = dc ? nullptr : CreateCompatibleDC(nullptr);
        // DT_CALCRECT makes the call fill rc with the text's extent instead of drawing.
        CRenderKit::DrawPlainText(dc ? dc : own, m_pManager, rc, text, m_dwTextColor, m_iFont,
                                  m_uTextStyle | DT_CALCRECT);
        if (own) DeleteDC(own);
        // Width is text width plus left and right padding, e.g. 60 px of text with padding 4 and 4
        // gives 68.
        m_cxFixed = m_rcTextPadding.left + m_rcTextPadding.right + (rc.right - rc.left);
    }
    // A fixed height defers to base sizing; otherwise the height is the font's line height plus 4
    // px, or just 4 without a manager.
    if (m_cyFixed != 0) return CControlUI::EstimateSize(available);
    SIZE s = {m_cxFixed, m_pManager ? m_pManager->FontRecord(m_iFont)->tm.tmHeight + 4 : 4};
    return s;
}

void CLabelUI::PaintText(HDC hdc) {
    FillTextColors();
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.right -= m_rcTextPadding.right;
    rc.top += m_rcTextPadding.top;
    rc.bottom -= m_rcTextPadding.bottom;
    // Nothing is drawn for empty text or while effects are on, though the colors were already
    // filled.
    if (m_effects.enabledEffect || m_sText.IsEmpty()) return;
    DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    // DT_SINGLELINE is always added, so both paths draw the text on a single line.
    if (m_bShowHtml) {
        int links = 0;
        DrawMarkupText(hdc, m_pManager, rc, m_sText, color, nullptr, nullptr, links, m_uTextStyle | DT_SINGLELINE);
    } else {
        CRenderKit::DrawPlainText(hdc, m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle | DT_SINGLELINE);
    }
}

}  // namespace SkinUI
