#pragma once
// Children in a grid of equal-width columns, row by row, each centred in its
// cell; a row is as high as its highest child.
#include "container_ui.h"

namespace SkinUI {

class CTileLayoutUI : public CContainerUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetPos(RECT rc) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;

    UiSize GetItemSize() const { return m_szItem; }
    void SetItemSize(SIZE size);
    int GetColumns() const { return m_nColumns; }
    void SetColumns(int columns);

private:
    UiSize m_szItem;
    int m_nColumns = 1;
};

}  // namespace SkinUI
