#pragma once
// The draggable separator band of a vertical or horizontal layout, written
// once for both axes: the band along the layout's bottom/right edge (positive
// size) or top/left edge (negative size), the drag that resizes the layout,
// and the translucent preview painted while the drag is not immediate.
#include <windows.h>
#include "ui_rect.h"
#include "ui_event.h"

namespace SkinUI {

class CControlUI;

class CLayoutSeparator {
public:
    // vertical: the band lies across a vertical layout (it resizes heights).
    explicit CLayoutSeparator(bool vertical) : m_bVertical(vertical) {}

    int GetSize() const { return m_iSize; }
    void SetSize(int size) { m_iSize = size; }
    bool IsImmediate() const { return m_bImmMode; }
    // Switching to immediate during a drag takes the preview off the
    // manager's post-paint list.
    void SetImmediate(CControlUI* layout, bool immediate);
    bool IsDragging() const { return (m_uButtonState & StateCaptured) != 0; }

    // The band of the given layout position.
    UiRect Band(const UiRect& position) const;
    // The position the drag would leave the layout at.
    const UiRect& NewPosition() const { return m_rcNewPos; }
    // The separator's share of an event. position and fixedSize are the
    // layout's own position and fixed height (vertical) or width; true when
    // the event was taken.
    bool HandleEvent(CControlUI* layout, UIEvent& event, UiRect& position, int& fixedSize);
    void PaintPreview(HDC hdc) const;

private:
    bool MoveEdge(const CControlUI* layout, int d, const POINT& pt, UiRect& r) const;

    const bool m_bVertical;
    int m_iSize = 0;
    UINT m_uButtonState = 0;
    UiPoint m_ptLastMouse;
    UiRect m_rcNewPos;
    bool m_bImmMode = false;
};

}  // namespace SkinUI
