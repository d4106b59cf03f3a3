#include "child_layout_ui.h"
#include "layout_builder.h"
#include <cwchar>

namespace SkinUI {

const wchar_t* CChildLayoutUI::GetClass() const { return L"ChildLayoutUI"; }

void* CChildLayoutUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"ChildLayout") == 0) return static_cast<CChildLayoutUI*>(this);
    if (wcscmp(name, L"INestedLayout") == 0) return static_cast<INestedLayoutUI*>(this);
    // Its children come from its file only: it answers no container
    // interface, so the builder places nothing in it.
    return CControlUI::GetInterface(name);
}

void CChildLayoutUI::Init() {
    // A file that comes back to itself stops where "Include" stops, short of
    // the stack's end.
    LayoutNesting inner;
    if (m_sXmlFile.IsEmpty() || !m_nesting.EnterInner(inner)) return;
    // Bound again (moved to another manager): one copy of the file, not two.
    if (GetCount() > 0) RemoveAll();
    CLayoutBuilder builder(inner);
    CControlUI* child = builder.CreateFromXml(m_sXmlFile, nullptr, nullptr, m_pManager, nullptr);
    if (child) CContainerUI::Add(child);
    else RemoveAll();
}

void CChildLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"xmlfile") == 0) SetChildLayoutXml(value);
    else CContainerUI::SetAttribute(name, value);
}

}  // namespace SkinUI
