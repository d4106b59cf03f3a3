#pragma once
// An option under its own class name.
#include "option_ui.h"

namespace SkinUI {

class CCheckBoxUI : public COptionUI {
public:
    const wchar_t* GetClass() const override { return L"CheckBoxUI"; }
    bool IsChecked() const { return m_bSelected; }
};

}  // namespace SkinUI
