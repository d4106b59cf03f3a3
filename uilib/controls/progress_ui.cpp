/*
 * Implements the progress bar. The setters store the range, value and look and then repaint.
 * PaintStatusImage turns them into a dest rect string for the fore image, plus a source rect when
 * the image is not stretched. The bar fills from the left when horizontal and from the bottom when
 * vertical.
 */
#include "progress_ui.h"
#include "paint_manager.h"
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

CProgressUI::CProgressUI() {
    m_uTextStyle = DT_CENTER | DT_SINGLELINE;
    SetFixedHeight(12);
}

const wchar_t* CProgressUI::GetClass() const { return L"ProgressUI"; }

void* CProgressUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"Progress") == 0) return this;
    return CLabelUI::GetInterface(name);
}

void CProgressUI::SetHorizontalBar(bool horizontal) {
    if (m_bHorizontal == horizontal) return;
    m_bHorizontal = horizontal;
    Invalidate();
}

void CProgressUI::SetForeStretch(bool stretch) {
    if (m_bStretchForeImage == stretch) return;
    m_bStretchForeImage = stretch;
    Invalidate();
}

void CProgressUI::SetMinimum(int value) {
    m_nMin = value;
    Invalidate();
}

void CProgressUI::SetMaximum(int value) {
    m_nMax = value;
    Invalidate();
}

void CProgressUI::SetValue(int value) {
    // Out-of-range values are dropped, not clamped, so the range has to be set first; an attribute
    // "value" that comes before a wider "max" is lost.
    if (value == m_nValue || value < m_nMin || value > m_nMax) return;
    m_nValue = value;
    Invalidate();
}

void CProgressUI::SetForeImageText(const wchar_t* image) {
    if (m_sForeImage == image) return;
    m_sForeImage = image;
    Invalidate();
}

void CProgressUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"foreimage") == 0) SetForeImageText(value);
    else if (wcscmp(name, L"hor") == 0) SetHorizontalBar(ParseBoolValue(value));
    else if (wcscmp(name, L"min") == 0) SetMinimum(int(wcstol(value, nullptr, 10)));
    else if (wcscmp(name, L"max") == 0) SetMaximum(int(wcstol(value, nullptr, 10)));
    else if (wcscmp(name, L"value") == 0) SetValue(int(wcstol(value, nullptr, 10)));
    else if (wcscmp(name, L"isstretchfore") == 0) SetForeStretch(ParseBoolValue(value));
    else CLabelUI::SetAttribute(name, value);
}

void CProgressUI::PaintStatusImage(HDC hdc) {
    // Repairs the range and the value in place, so a paint can change what GetMaximum and GetValue
    // report. Example: min 50 with max 10 becomes max 51.
    if (m_nMin >= m_nMax) m_nMax = m_nMin + 1;
    if (m_nValue > m_nMax) m_nValue = m_nMax;
    if (m_nValue < m_nMin) m_nValue = m_nMin;
    const long long w = m_rcItem.GetWidth(), h = m_rcItem.GetHeight();
    // 64-bit products: a large range times the width must not wrap.
    const long long span = (long long)m_nMax - m_nMin;
    int right, top;
    if (m_bHorizontal) {
        // Example: range 0..100, value 25, width 200: right = 200*25/100 = 50.
        right = int(w * ((long long)m_nValue - m_nMin) / span);
        top = 0;
    } else {
        right = int(w);
        // Example: height 80, value 25 of 0..100: top = 80*75/100 = 60, so the bottom 20 pixels
        // show.
        top = int(h * ((long long)m_nMax - m_nValue) / span);
    }
    if (m_sForeImage.IsEmpty()) return;
    // Stretched, the whole image is scaled into the filled part. Otherwise the same rect is used
    // as the source, which crops the image to that part.
    if (m_bStretchForeImage)
        m_sForeImageModify.Format(L"dest='%d,%d,%d,%d'", 0, top, right, int(h));
    else
        m_sForeImageModify.Format(L"dest='%d,%d,%d,%d' source='%d,%d,%d,%d'", 0, top, right, int(h), 0, top, right,
                                  int(h));
    DrawImage(hdc, m_sForeImage, m_sForeImageModify);
}

}  // namespace SkinUI
