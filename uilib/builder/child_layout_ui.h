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
    // Where the layout this control came from stands among nested layouts.
    void SetNesting(const LayoutNesting& nesting) override { m_nesting = nesting; }

private:
    UiString m_sXmlFile;
    LayoutNesting m_nesting;
};

}  // namespace SkinUI
