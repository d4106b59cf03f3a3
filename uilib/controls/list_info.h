#pragma once
// What list items share with the control that owns them (a combo or a list):
// the appearance record every item reads when it paints, the two interfaces
// between owner and item, and the painting and repaint rules all items use.
#include <windows.h>
#include "control_ui.h"

namespace SkinUI {

class CContainerUI;
class CListHeaderUI;
class CListBodyUI;

// Column rects beyond this count are not kept (header items past it have no
// column).
const int kMaxListColumns = 32;

struct ListInfo {
    int columnCount = 0;
    RECT columns[kMaxListColumns] = {};
    int font = -1;
    UINT textStyle = DT_VCENTER;
    UiRect textPadding;
    DWORD textColor = 0xFF000000;
    DWORD bkColor = 0;
    UiString bkImage;
    bool alternateBk = false;
    DWORD selectedTextColor = 0xFF000000;
    DWORD selectedBkColor = 0xFFC1E3FF;
    UiString selectedImage;
    DWORD hotTextColor = 0xFF000000;
    DWORD hotBkColor = 0xFFE9F5FF;
    UiString hotImage;
    DWORD disabledTextColor = 0xFFCCCCCC;
    DWORD disabledBkColor = 0xFFFFFFFF;
    UiString disabledImage;
    DWORD lineColor = 0;
    bool showHtml = false;
    bool multiExpanding = false;
};

class IListOwnerUI {
public:
    virtual ~IListOwnerUI() {}
    virtual ListInfo* GetListInfo() = 0;
    virtual int GetCurSel() const = 0;
    virtual bool SelectItem(int index, bool takeFocus = false) = 0;
    virtual void DoEvent(UIEvent& event) = 0;
};

class IListItemUI {
public:
    virtual ~IListItemUI() {}
    virtual int GetIndex() const = 0;
    virtual void SetIndex(int index) = 0;
    virtual IListOwnerUI* GetOwner() = 0;
    virtual void SetOwner(CControlUI* owner) = 0;
    virtual bool IsSelected() const = 0;
    virtual bool Select(bool select = true) = 0;
    virtual bool IsExpanded() const = 0;
    virtual bool Expand(bool expand = true) = 0;
    virtual void DrawItemText(HDC hdc, const RECT& rcItem) = 0;
};

class CListTextElementUI;

// Gives the texts of text elements' cells when a list has one.
class IListTextSourceUI {
public:
    virtual ~IListTextSourceUI() {}
    virtual const wchar_t* GetCellText(CListTextElementUI* element, int row, int column) = 0;
};

// The list side an element sees: the owner plus its header and text source.
class IListUI : public IListOwnerUI {
public:
    virtual CListHeaderUI* GetHeader() const = 0;
    virtual CContainerUI* GetList() const = 0;
    virtual IListTextSourceUI* GetTextSource() const = 0;
    virtual void SetTextSource(IListTextSourceUI* source) = 0;
    virtual bool ExpandItem(int index, bool expand = true) = 0;
    virtual int GetExpandedItem() const = 0;
};

// The item side every kind of list row shares: its index, selection, hot
// state and owner, and the rules of a row under the mouse and keyboard.
class ListItemCore {
public:
    int index = -1;
    bool selected = false;
    UINT buttonState = 0;
    IListOwnerUI* owner = nullptr;

    void SetOwner(CControlUI* ownerControl);
    bool Select(CControlUI* self, bool select);
    // A hidden selected row leaves its owner without a selection.
    void AfterVisibilityChange(const CControlUI* self);
    void AfterEnabledChange(const CControlUI* self);
    // The state bits the row paints with (hot, selected, disabled).
    UINT PaintState(const CControlUI* self) const;
    // Hover, press, release, double click and Return on a row; true when
    // the event was taken.
    bool HandleRowEvent(CControlUI* self, UIEvent& event);
};

// Reads one "item..." attribute of a combo or list into the record; false
// when the name is not one of them. repaint tells whether the owner should
// invalidate itself (a change of look) or re-layout (padding, HTML).
enum class ListInfoChange { None, Look, Layout };
ListInfoChange ApplyListInfoAttribute(ListInfo& info, const wchar_t* name, const wchar_t* value);
// The "left" / "center" / "right" reading of an alignment value.
UINT ApplyAlignValue(UINT style, const wchar_t* value);

// The background of one item (colour, state image, own or shared image,
// line), as label and container elements draw it.
void DrawListItemBk(CControlUI* item, HDC hdc, ListInfo* info, int index, UINT state, UiString& ownBkImage);
// Text colour of an item in the given state.
DWORD ListItemTextColor(const ListInfo* info, UINT state);
// Repaints an item clipped to what its container shows (inside the inset and
// the scroll bars) and to every ancestor.
void InvalidateListItem(CControlUI* item);

}  // namespace SkinUI
