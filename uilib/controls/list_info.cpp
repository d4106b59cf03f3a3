/*
 * Reads the "item..." attributes of a list or combo into a ListInfo, and carries out the row rules
 * that every kind of list row hands to ListItemCore: selection, hot state, mouse and key handling
 * and paint state. Rows report a new selection to their owner through IListOwnerUI and repaint
 * through InvalidateListItem, which clips the repaint to the row's container and to each ancestor.
 * The two painting helpers rank states the same way: disabled over selected over hot over the
 * plain row.
 */
#include "list_info.h"
#include "container_ui.h"
#include "paint_manager.h"
#include "render_kit.h"
#include <cwchar>

namespace SkinUI {

// Each keyword is found by substring and tested in the order left, center, right, so a later one
// wins ("left center" ends centred). "left" clears both bits, which leaves DT_LEFT (zero). A value
// with none of the words returns the style unchanged. For example, DT_VCENTER|DT_CENTER with
// "right" gives DT_VCENTER|DT_RIGHT.
UINT ApplyAlignValue(UINT style, const wchar_t* value) {
    if (wcsstr(value, L"left")) style &= ~(DT_CENTER | DT_RIGHT);
    if (wcsstr(value, L"center")) {
        style &= ~DT_RIGHT;
        style |= DT_CENTER;
    }
    if (wcsstr(value, L"right")) {
        style &= ~DT_CENTER;
        style |= DT_RIGHT;
    }
    return style;
}

// The two tables map an exact attribute name to a member pointer, so each colour or image
// attribute needs one row. Unknown names return None and leave the record untouched.
ListInfoChange ApplyListInfoAttribute(ListInfo& info, const wchar_t* name, const wchar_t* value) {
    struct ColorField {
        const wchar_t* name;
        DWORD ListInfo::*field;
    };
    static const ColorField kColors[] = {
        {L"itemtextcolor", &ListInfo::textColor},
        {L"itembkcolor", &ListInfo::bkColor},
        {L"itemselectedtextcolor", &ListInfo::selectedTextColor},
        {L"itemselectedbkcolor", &ListInfo::selectedBkColor},
        {L"itemhottextcolor", &ListInfo::hotTextColor},
        {L"itemhotbkcolor", &ListInfo::hotBkColor},
        {L"itemdisabledtextcolor", &ListInfo::disabledTextColor},
        {L"itemdisabledbkcolor", &ListInfo::disabledBkColor},
        {L"itemlinecolor", &ListInfo::lineColor},
    };
    struct ImageField {
        const wchar_t* name;
        UiString ListInfo::*field;
    };
    static const ImageField kImages[] = {
        {L"itembkimage", &ListInfo::bkImage},
        {L"itemselectedimage", &ListInfo::selectedImage},
        {L"itemhotimage", &ListInfo::hotImage},
        {L"itemdisabledimage", &ListInfo::disabledImage},
    };
    for (const ColorField& c : kColors) {
        if (wcscmp(name, c.name) == 0) {
            info.*c.field = ParseColorValue(value);
            return ListInfoChange::Look;
        }
    }
    for (const ImageField& i : kImages) {
        if (wcscmp(name, i.name) == 0) {
            info.*i.field = value;
            return ListInfoChange::Look;
        }
    }
    // A font changes the measured size of the text, hence Layout. A non-numeric value parses as 0.
    if (wcscmp(name, L"itemfont") == 0) {
        info.font = int(wcstol(value, nullptr, 10));
        return ListInfoChange::Layout;
    }
    if (wcscmp(name, L"itemalign") == 0) {
        info.textStyle = ApplyAlignValue(info.textStyle, value);
        return ListInfoChange::Look;
    }
    if (wcscmp(name, L"itemendellipsis") == 0) {
        if (ParseBoolValue(value)) info.textStyle |= DT_END_ELLIPSIS;
        else info.textStyle &= ~DT_END_ELLIPSIS;
        return ListInfoChange::Look;
    }
    if (wcscmp(name, L"itemtextpadding") == 0) {
        info.textPadding = ParseRectValue(value);
        return ListInfoChange::Layout;
    }
    if (wcscmp(name, L"itemaltbk") == 0) {
        info.alternateBk = ParseBoolValue(value);
        return ListInfoChange::Look;
    }
    // An unchanged value reports None, so the caller skips a needless re-layout.
    if (wcscmp(name, L"itemshowhtml") == 0) {
        bool on = ParseBoolValue(value);
        if (info.showHtml == on) return ListInfoChange::None;
        info.showHtml = on;
        return ListInfoChange::Layout;
    }
    // Stored but reported as None: only later ExpandItem calls read the flag.
    if (wcscmp(name, L"multiexpanding") == 0) {
        info.multiExpanding = ParseBoolValue(value);
        return ListInfoChange::None;
    }
    return ListInfoChange::None;
}

// Later tests override earlier ones. Hot|Selected gives selectedTextColor, and any disabled state
// gives disabledTextColor.
DWORD ListItemTextColor(const ListInfo* info, UINT state) {
    DWORD color = info->textColor;
    if (state & StateHot) color = info->hotTextColor;
    if (state & StateSelected) color = info->selectedTextColor;
    if (state & StateDisabled) color = info->disabledTextColor;
    return color;
}

// A colour of 0 means no fill. On an alternate row (alternateBk on, odd index) with no state,
// nothing is filled; with alternateBk on, index 3 and no state, the colour stays 0.
void DrawListItemBk(CControlUI* item, HDC hdc, ListInfo* info, int index, UINT state, UiString& ownBkImage) {
    // Alternate rows (odd indexes) take neither the shared colour nor the
    // shared image.
    const bool plainRow = !info->alternateBk || index % 2 == 0;
    DWORD color = plainRow ? info->bkColor : 0;
    if (state & StateHot) color = info->hotBkColor;
    if (state & StateSelected) color = info->selectedBkColor;
    if (state & StateDisabled) color = info->disabledBkColor;
    const UiRect& rc = item->GetPos();
    if (color != 0) CRenderKit::FillColor(hdc, rc, item->AdjustColor(color));

    // At most one state image is tried, in the order disabled, selected, hot. When it draws,
    // painting ends here, before the own image, the shared image and the line.
    UiString* stateImage = nullptr;
    if (state & StateDisabled) stateImage = &info->disabledImage;
    else if (state & StateSelected) stateImage = &info->selectedImage;
    else if (state & StateHot) stateImage = &info->hotImage;
    if (stateImage && !stateImage->IsEmpty()) {
        if (item->DrawImage(hdc, *stateImage)) return;
        // An image that fails to draw is emptied, so later paints stop retrying it. For the shared
        // record this affects every item.
        stateImage->Empty();
    }
    if (!ownBkImage.IsEmpty() && plainRow) {
        if (!item->DrawImage(hdc, ownBkImage)) ownBkImage.Empty();
    }
    // The shared image is used only when the row has no own image left after the attempt above.
    if (ownBkImage.IsEmpty() && plainRow && !info->bkImage.IsEmpty()) {
        if (item->DrawImage(hdc, info->bkImage)) return;
        info->bkImage.Empty();
    }
    if (info->lineColor != 0) {
        // Top equals bottom, so this is a one-pixel horizontal line on the item's last pixel row.
        RECT line = {rc.left, rc.bottom - 1, rc.right, rc.bottom - 1};
        CRenderKit::StrokeLine(hdc, line, 1, item->AdjustColor(info->lineColor));
    }
}

void ListItemCore::SetOwner(CControlUI* ownerControl) {
    // A null control, or one without the IListOwner interface, leaves the row with no owner.
    owner = ownerControl ? static_cast<IListOwnerUI*>(ownerControl->GetInterface(L"IListOwner")) : nullptr;
}

// A disabled row refuses with false. Asking for the state the row already has returns true without
// telling the owner.
bool ListItemCore::Select(CControlUI* self, bool select) {
    if (!self->IsEnabled()) return false;
    if (select == selected) return true;
    selected = select;
    // Only selecting is reported. CListUI::SelectItem sets its current index before it calls
    // Select, so this call back returns at its first check.
    if (select && owner) owner->SelectItem(index);
    InvalidateListItem(self);
    return true;
}

void ListItemCore::AfterVisibilityChange(const CControlUI* self) {
    // Only a selected row that has become hidden acts. It then clears the owner's selection with
    // -1.
    if (self->IsVisible() || !selected) return;
    selected = false;
    if (owner) owner->SelectItem(-1);
}

void ListItemCore::AfterEnabledChange(const CControlUI* self) {
    // A disabled row loses its hot state so it does not paint as hovered.
    if (!self->IsEnabled()) buttonState = 0;
}

UINT ListItemCore::PaintState(const CControlUI* self) const {
    // Only the hot bit is taken from buttonState. Selection and disabled come from the row's other
    // state.
    UINT state = buttonState & StateHot;
    if (selected) state |= StateSelected;
    if (!self->IsEnabled()) state |= StateDisabled;
    return state;
}

// Mouse move is swallowed. Enter sets hot only on an enabled row, while leave always clears it.
// Press selects, release sends "itemclick", and double click or Return activates. Other keys
// return false so the caller can pass them on.
bool ListItemCore::HandleRowEvent(CControlUI* self, UIEvent& event) {
    switch (event.type) {
    case EventMouseMove:
        return true;
    case EventMouseLeave:
        if (buttonState & StateHot) {
            buttonState &= ~StateHot;
            InvalidateListItem(self);
        }
        return true;
    case EventMouseEnter:
        if (self->IsEnabled()) {
            buttonState |= StateHot;
            InvalidateListItem(self);
        }
        return true;
    case EventButtonDown:
    case EventRightButtonDown:
        if (self->IsEnabled()) {
            Select(self, true);
            InvalidateListItem(self);
        }
        return true;
    case EventButtonUp:
        if (self->IsEnabled() && self->GetManager()) self->GetManager()->SendNotification(self, L"itemclick");
        return true;
    case EventDoubleClick:
        if (self->IsEnabled()) {
            self->Activate();
            InvalidateListItem(self);
        }
        return true;
    case EventKeyDown:
        if (event.keyChar != VK_RETURN || !self->IsEnabled()) return false;
        self->Activate();
        InvalidateListItem(self);
        return true;
    default:
        return false;
    }
}

void InvalidateListItem(CControlUI* item) {
    // Hidden rows and rows not attached to a manager need no repaint.
    if (!item->IsVisible()) return;
    CWindowManagerUI* pm = item->GetManager();
    if (!pm) return;
    CControlUI* parent = item->GetParent();
    CContainerUI* box = parent ? static_cast<CContainerUI*>(parent->GetInterface(L"Container")) : nullptr;
    // Without a container parent, the row falls back to invalidating its whole rect.
    if (!box) {
        item->Invalidate();
        return;
    }
    RECT invalid = item->GetPos();
    RECT client = box->InnerRect();
    // The rect is cut to the container's inner area, then to each ancestor from the grandparent
    // up. An empty intersection means nothing of the row shows, so nothing is invalidated.
    if (!IntersectRect(&invalid, &invalid, &client)) return;
    for (CControlUI* p = parent->GetParent(); p; p = p->GetParent()) {
        RECT r = p->GetPos();
        if (!IntersectRect(&invalid, &invalid, &r)) return;
    }
    pm->InvalidateArea(invalid);
}

}  // namespace SkinUI
