/*
 * Adds to the combo an arrow cut from a five-frame image strip. PaintStatusImage picks the frame
 * for the current state and rewrites the source and dest parts of the arrow's image description.
 * It then draws the arrow at the right edge inside the border and stores the frame width.
 * PaintText uses that width to keep the text clear of the arrow.
 */
#include "combo_box_ui.h"
#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

const wchar_t* CComboBoxUI::GetClass() const { return L"ComboBoxUI"; }

void CComboBoxUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"arrowimage") == 0) m_sArrowImage = value;
    else CComboUI::SetAttribute(name, value);
}

void CComboBoxUI::PaintStatusImage(HDC hdc) {
    // Without an arrow image, or after one has failed to draw, the combo paints as usual.
    if (m_sArrowImage.IsEmpty()) {
        CComboUI::PaintStatusImage(hdc);
        return;
    }
    if (IsFocused()) m_uButtonState |= StateFocused;
    else m_uButtonState &= ~StateFocused;
    if (!IsEnabled()) m_uButtonState |= StateDisabled;
    else m_uButtonState &= ~StateDisabled;
    int frame = 0;
    if (m_uButtonState & StateDisabled) frame = 4;
    else if (m_uButtonState & StatePushed) frame = 2;
    else if (m_uButtonState & StateHot) frame = 1;
    else if (m_uButtonState & StateFocused) frame = 3;

    // Every search stays inside the text: a "source" at its very end or a
    // missing quote paints nothing.
    const UiString& text = m_sArrowImage;
    const int length = text.GetLength();
    const int source = text.Find(L"source");
    // source + 7 steps past "source" and one more character, so in "source='0,0,100,20'" the
    // search starts at the opening quote.
    if (source < 0 || source + 7 > length) return;
    const int open = text.Find(L'\'', source + 7);
    if (open < 0) return;
    const int close = text.Find(L'\'', open + 1);
    if (close < 0) return;

    RECT src = ParseRectValue(UiString(text.GetData() + open + 1, close - open - 1));
    // Example: a source of '0,0,100,20' gives frames 20 wide; pushed (frame 2) cuts 40..60, and
    // dest is the rightmost 20 pixels inside the border.
    const int frameWidth = (src.right - src.left) / 5;
    m_nArrowWidth = frameWidth;
    src.left += frameWidth * frame;
    src.right = src.left + frameWidth;
    RECT dest = {m_nBorderSize, m_nBorderSize, m_rcItem.GetWidth() - m_nBorderSize, m_rcItem.GetHeight() - m_nBorderSize};
    dest.left = dest.right - frameWidth;

    wchar_t part[128];
    swprintf(part, 128, L"source='%d,%d,%d,%d' dest='%d,%d,%d,%d'", int(src.left), int(src.top), int(src.right),
             int(src.bottom), int(dest.left), int(dest.top), int(dest.right), int(dest.bottom));
    UiString drawn = text.Left(source);
    drawn += part;
    drawn += text.Mid(close + 1);
    m_sLastArrow = drawn;
    // A description that fails to draw is dropped, so later paints fall back to the plain combo.
    if (!DrawImage(hdc, drawn)) m_sArrowImage.Empty();
}

void CComboBoxUI::PaintText(HDC hdc) {
    const LONG padding = m_rcTextPadding.right;
    // Widened for this call only, by the width found in the last arrow paint, so the text stops
    // before the arrow.
    m_rcTextPadding.right += m_nArrowWidth;
    CComboUI::PaintText(hdc);
    m_rcTextPadding.right = padding;
}

}  // namespace SkinUI
