/*
 * Declares the base control class, which every control derives from, along with the find and
 * control flag bits and a few attribute parsers. The class keeps its layout limits, visibility and
 * input switches, colours, border settings, text, tooltip and user data in protected fields with
 * fixed defaults. Its behaviour is reached through virtual methods that derived controls override.
 * Five event chains let outside code observe the control: each chain calls its delegates in the
 * order they were added, and the first false result stops the walk. Each control also holds
 * pointers to its window manager and parent; both stay null until SetManager is called.
 */
#pragma once
// Base of every control: name, text, position and size rules, visibility and
// enabled state, colours, background image, border, tooltip, event chains,
// and the links to the window's paint manager and to the parent.
#include <windows.h>
#include "ui_string.h"
#include "ui_rect.h"
#include "ui_event.h"
#include "delegate.h"

namespace SkinUI {

class CWindowManagerUI;
class CControlUI;

// A search callback receives a candidate control and the caller's untyped data pointer, and
// returns a control pointer.
typedef CControlUI* (CALLBACK* FindControlProc)(CControlUI* control, void* data);

// FindControl flag bits.
const UINT FindVisible = 0x00000001;
const UINT FindEnabled = 0x00000002;
const UINT FindHitTest = 0x00000004;
const UINT FindTopFirst = 0x00000008;
const UINT FindMeFirst = 0x80000000;

// Control flags answered by GetControlFlags.
const UINT ControlFlagTabStop = 0x01;
const UINT ControlFlagSetCursor = 0x02;

// The default values leave relative positioning off and every offset at zero, so a freshly built
// control is not relatively placed. GetRelativePos returns the struct by value, so callers get a
// copy they can change freely.
struct RelativePos {
    bool on = false;
    UiSize parentSize;
    int moveX = 0;
    int moveY = 0;
    int zoomX = 0;
    int zoomY = 0;
};

// Copying is deleted. The control holds CEventChain members, which cannot be copied, and it also
// holds manager and parent pointers that a copy would share.
class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    // An empty chain returns true when called. Adding a delegate equal to one the chain already
    // holds does nothing, so registering twice does not double the calls.
    CEventChain OnInit;
    CEventChain OnDestroy;
    CEventChain OnSize;
    CEventChain OnEvent;
    CEventChain OnNotify;

    virtual UiString GetName() const;
    virtual void SetName(const wchar_t* name);
    virtual const wchar_t* GetClass() const;
    virtual void* GetInterface(const wchar_t* name);
    virtual UINT GetControlFlags() const;
    virtual bool Activate();
    virtual CWindowManagerUI* GetManager() const;
    // The init argument defaults to true. Callers that attach a control without initialising it
    // must pass false explicitly.
    virtual void SetManager(CWindowManagerUI* manager, CControlUI* parent, bool init = true);
    virtual CControlUI* GetParent() const;
    virtual UiString GetText() const;
    virtual void SetText(const wchar_t* text);
    virtual const UiRect& GetPos() const;
    virtual void SetPos(RECT rc);
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual int GetX() const;
    virtual int GetY() const;
    virtual UiRect GetPadding() const;
    virtual void SetPadding(RECT rc);
    virtual UiSize GetFixedXY() const;
    virtual void SetFixedXY(SIZE sz);
    virtual int GetFixedWidth() const;
    virtual void SetFixedWidth(int cx);
    virtual int GetFixedHeight() const;
    virtual void SetFixedHeight(int cy);
    virtual int GetMinWidth() const;
    virtual void SetMinWidth(int cx);
    virtual int GetMaxWidth() const;
    virtual void SetMaxWidth(int cx);
    virtual int GetMinHeight() const;
    virtual void SetMinHeight(int cy);
    virtual int GetMaxHeight() const;
    virtual void SetMaxHeight(int cy);
    virtual void SetRelativePos(int moveX, int moveY, int zoomX, int zoomY);
    virtual void SetRelativeParentSize(int cx, int cy);
    virtual RelativePos GetRelativePos() const;
    virtual bool IsRelativePos() const;
    virtual UiString GetToolTip() const;
    virtual void SetToolTip(const wchar_t* text);
    virtual void SetToolTipWidth(int width);
    virtual int GetToolTipWidth() const;
    virtual wchar_t GetShortcut() const;
    virtual void SetShortcut(wchar_t ch);
    virtual bool IsContextMenuUsed() const;
    virtual void SetContextMenuUsed(bool used);
    virtual const UiString& GetUserData() const;
    virtual void SetUserData(const wchar_t* text);
    virtual UINT_PTR GetTag() const;
    virtual void SetTag(UINT_PTR tag);
    virtual bool IsVisible() const;
    virtual void SetVisible(bool visible = true);
    virtual void SetInternVisible(bool visible = true);
    virtual bool IsEnabled() const;
    virtual void SetEnabled(bool enabled = true);
    virtual bool IsMouseEnabled() const;
    virtual void SetMouseEnabled(bool enabled = true);
    virtual bool IsKeyboardEnabled() const;
    virtual void SetKeyboardEnabled(bool enabled = true);
    virtual bool IsFocused() const;
    virtual void SetFocus();
    virtual bool IsFloat() const;
    virtual void SetFloat(bool floating = true);
    virtual CControlUI* FindControl(FindControlProc proc, void* data, UINT flags);
    virtual void Init();
    virtual void DoInit();
    virtual void Event(UIEvent& event);
    virtual void DoEvent(UIEvent& event);
    virtual void SetAttribute(const wchar_t* name, const wchar_t* value);
    virtual SIZE EstimateSize(SIZE available);
    virtual void DoPaint(HDC hdc, const RECT& paint);
    virtual void PaintBkColor(HDC hdc);
    virtual void PaintBkImage(HDC hdc);
    virtual void PaintStatusImage(HDC hdc);
    virtual void PaintText(HDC hdc);
    virtual void PaintBorder(HDC hdc);
    virtual void DoPostPaint(HDC hdc, const RECT& paint);

    void Invalidate();
    // m_bUpdateNeeded starts out true, so a new control reports that it needs an update until
    // ClearUpdateNeeded is called.
    bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
    void ClearUpdateNeeded() { m_bUpdateNeeded = false; }
    void NeedUpdate();
    void NeedParentUpdate();
    void ApplyAttributeList(const wchar_t* list);
    void SetVirtualWnd(const wchar_t* name);
    UiString GetVirtualWnd() const;
    DWORD AdjustColor(DWORD color) const;
    // The modifier defaults to null, which means only the description itself is applied.
    bool DrawImage(HDC hdc, const wchar_t* description, const wchar_t* modifier = nullptr);

    // Attribute setters.
    DWORD GetBkColor() const { return m_dwBackColor; }
    void SetBkColor(DWORD color);
    DWORD GetBkColor2() const { return m_dwBackColor2; }
    void SetBkColor2(DWORD color);
    DWORD GetBkColor3() const { return m_dwBackColor3; }
    void SetBkColor3(DWORD color);
    const UiString& GetBkImage() const { return m_sBkImage; }
    void SetBkImage(const wchar_t* image);
    DWORD GetBorderColor() const { return m_dwBorderColor; }
    void SetBorderColor(DWORD color);
    DWORD GetFocusBorderColor() const { return m_dwFocusBorderColor; }
    void SetFocusBorderColor(DWORD color);
    bool IsColorHsl() const { return m_bColorHSL; }
    void SetColorHsl(bool on);
    int GetBorderSize() const { return m_nBorderSize; }
    void SetBorderSize(int size);
    UiRect GetSideBorderSizes() const { return m_rcBorderSize; }
    void SetSideBorderSizes(RECT rc);
    void SetLeftBorderSize(int size);
    void SetTopBorderSize(int size);
    void SetRightBorderSize(int size);
    void SetBottomBorderSize(int size);
    int GetBorderStyle() const { return m_nBorderStyle; }
    void SetBorderStyle(int style);
    UiSize GetBorderRound() const { return m_cxyBorderRound; }
    void SetBorderRound(SIZE sz);
    const UiRect& GetPaintRect() const { return m_rcPaint; }

protected:
    void RelayoutAfterSizeChange();
    // For controls with a hot look: while the control is enabled, the
    // pointer entering sets StateHot in state and leaving clears it, and
    // the control is repainted.
    void FollowHover(UINT& state, const UIEvent& event);

    // Both pointers are null until SetManager supplies them. Code that runs before attachment must
    // cope with a null manager and parent.
    CWindowManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    UiString m_sVirtualWnd;
    UiString m_sName;
    bool m_bUpdateNeeded = true;
    bool m_bMenuUsed = false;
    UiRect m_rcItem;
    UiRect m_rcPadding;
    UiSize m_cXY;
    // A fixed size of zero is the default. The minimum defaults to 0 and the maximum to 9999, so
    // size limits do nothing until they are set.
    int m_cxFixed = 0;
    int m_cyFixed = 0;
    int m_cxMin = 0;
    int m_cyMin = 0;
    // A default of 9999 acts as a practical upper bound on the control's size.
    int m_cxMax = 9999;
    int m_cyMax = 9999;
    bool m_bVisible = true;
    // This flag is kept apart from m_bVisible and is set through SetInternVisible. A control's own
    // visibility setting and the visibility imposed on it can therefore be tracked separately.
    bool m_bInternVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bKeyboardEnabled = true;
    bool m_bFocused = false;
    bool m_bFloat = false;
    bool m_bSetPos = false;
    RelativePos m_tRelativePos;
    UiString m_sText;
    UiString m_sToolTip;
    wchar_t m_chShortcut = 0;
    UiString m_sUserData;
    UINT_PTR m_pTag = 0;
    DWORD m_dwBackColor = 0;
    DWORD m_dwBackColor2 = 0;
    DWORD m_dwBackColor3 = 0;
    UiString m_sBkImage;
    UiString m_sForeImage;
    DWORD m_dwBorderColor = 0;
    DWORD m_dwFocusBorderColor = 0;
    bool m_bColorHSL = false;
    int m_nBorderSize = 0;
    // This is a GDI pen style. PS_SOLID gives a solid border line until SetBorderStyle changes it.
    int m_nBorderStyle = PS_SOLID;
    // The tooltip width defaults to 300 until SetToolTipWidth changes it.
    int m_nTooltipWidth = 300;
    // The border round size defaults to zero in both directions.
    UiSize m_cxyBorderRound;
    UiRect m_rcPaint;
    // These per-side sizes are kept apart from the single m_nBorderSize and are set by
    // SetSideBorderSizes and the four side setters.
    UiRect m_rcBorderSize;
};

// Attribute value readers shared by the control classes.
DWORD ParseColorValue(const wchar_t* value);
bool ParseBoolValue(const wchar_t* value);
RECT ParseRectValue(const wchar_t* value);
SIZE ParseSizeValue(const wchar_t* value);

}  // namespace SkinUI
