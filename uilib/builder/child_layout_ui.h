#pragma once
// A container that fills itself from another layout file when it is
// initialised ("xmlfile"); layout elements cannot be placed in it directly.
#include "container_ui.h"
#include "nested_layout.h"

namespace SkinUI {

class CChildLayoutUI : public CContainerUI, public INestedLayoutUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void Init() override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;

    const UiString& GetChildLayoutXml() const { return m_sXmlFile; }
    void SetChildLayoutXml(const wchar_t* file) { m_sXmlFile = file; }
    // How many layouts the one this control came from is nested in.
    void SetNestingDepth(int depth) override { m_nDepth = depth; }

private:
    UiString m_sXmlFile;
    int m_nDepth = 0;
};

}  // namespace SkinUI
