/*
 * Holds the bar's range and position in scroll units, the three part rectangles SetPos computes,
 * one state word per part, and twenty image descriptions. Changing the range, the position or
 * button visibility lays the parts out again at once. A press starts a control timer, and the
 * thumb drag and held-button repeats take effect on its ticks, not on the mouse events themselves.
 */
#pragma once
// Skinned scroll bar: owned by a container (one per direction) or standing
// alone, when it scrolls only its own value and notifies "scroll".
#include "control_ui.h"

namespace SkinUI {

class CContainerUI;

class CScrollBarUI : public CControlUI {
public:
    CScrollBarUI();
    ~CScrollBarUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetPos(RECT rc) override;
    void SetVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;
    void SetFocus() override;
    void DoEvent(UIEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void DoPaint(HDC hdc, const RECT& paint) override;

    CContainerUI* GetOwner() const { return m_pOwner; }
    void SetOwner(CContainerUI* owner) { m_pOwner = owner; }
    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool horizontal = true);
    int GetScrollRange() const { return m_nRange; }
    void SetScrollRange(int range);
    int GetScrollPos() const { return m_nScrollPos; }
    void SetScrollPos(int pos);
    int GetLineSize() const { return m_nLineSize; }
    void SetLineSize(int size) { m_nLineSize = size; }
    void SetShowButton1(bool show);
    void SetShowButton2(bool show);
    bool IsShowButton1() const { return m_bShowButton1; }
    bool IsShowButton2() const { return m_bShowButton2; }
    const UiRect& Button1Rect() const { return m_rcButton1; }
    const UiRect& Button2Rect() const { return m_rcButton2; }
    const UiRect& ThumbRect() const { return m_rcThumb; }
    UINT Button1State() const { return m_uButton1State; }
    UINT Button2State() const { return m_uButton2State; }
    UINT ThumbState() const { return m_uThumbState; }
    // Image setters: index 0..19 in the order of the attribute table
    // (button1 normal/hot/pushed/disabled, button2 ..., thumb ..., rail ..., bk ...).
    void SetPartImage(int index, const wchar_t* image);
    // No bounds check: index must be within 0..19.
    const UiString& PartImage(int index) const { return m_images[index]; }

private:
    // Timer id given to the manager. DoEvent passes timer events with any other id on unhandled.
    enum { kTimerKey = 10 };
    void ScrollLine(bool forward);
    void ScrollPage(bool forward);
    void ScrollTowards(POINT pt);
    void NotifyScroll();
    int ButtonSize() const;
    bool PaintPart(HDC hdc, int firstImage, UINT state, const RECT* rc);

    bool m_bHorizontal = false;
    // Scroll units. SetScrollPos and SetScrollRange keep m_nScrollPos within 0..m_nRange.
    int m_nRange = 100;
    int m_nScrollPos = 0;
    // Line step, used only when there is no owner.
    int m_nLineSize = 8;
    // When set, line, page and drag requests scroll this container instead of m_nScrollPos.
    CContainerUI* m_pOwner = nullptr;
    // Drag anchor: the point and position at the thumb press, plus the offset from the latest
    // move. Each timer tick applies position plus offset.
    POINT m_ptLastMouse = {0, 0};
    int m_nLastScrollPos = 0;
    int m_nLastScrollOffset = 0;
    // Timer ticks since the press. Button and track repeats begin once this passes 5.
    int m_nScrollRepeatDelay = 0;
    bool m_bShowButton1 = true;
    bool m_bShowButton2 = true;
    UiRect m_rcButton1;
    UiRect m_rcButton2;
    UiRect m_rcThumb;
    // Bits from ui_event.h: StateHot, StatePushed, StateCaptured and StateDisabled.
    UINT m_uButton1State = 0;
    UINT m_uButton2State = 0;
    UINT m_uThumbState = 0;
    UiString m_images[20];
    UiString m_sImageModify;
};

}  // namespace SkinUI
