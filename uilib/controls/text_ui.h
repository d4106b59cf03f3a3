/*
 * Keeps the rectangle and text of each link found by the last paint, for hit-testing and for the
 * accessors.
 */
#pragma once
// Multi-line text with clickable links (notification "link").
#include "label_ui.h"

namespace SkinUI {

class CTextUI : public CLabelUI {
public:
    // Size of the link arrays: the most links recorded per paint.
    enum { kMaxLinks = 8 };
    CTextUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;
    void DoEvent(UIEvent& event) override;
    SIZE EstimateSize(SIZE available) override;
    void PaintText(HDC hdc) override;

    int LinkCount() const { return m_nLinks; }
    // The index must be below LinkCount(); it is not checked.
    const RECT& LinkRect(int index) const { return m_rcLinks[index]; }
    const UiString& LinkText(int index) const { return m_sLinks[index]; }

private:
    int LinkAt(POINT pt) const;

    int m_nLinks = 0;
    RECT m_rcLinks[kMaxLinks] = {};
    UiString m_sLinks[kMaxLinks];
    // -1 while no link is hovered.
    int m_nHoverLink = -1;
};

}  // namespace SkinUI
