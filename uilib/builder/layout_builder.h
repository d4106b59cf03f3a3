#pragma once
// Turns one layout document into a tree of controls and applies the
// document's window-level settings (fonts, images, defaults, size, shadow...)
// to a paint manager.
#include <windows.h>
#include "nested_layout.h"
#include "xml_markup.h"

namespace SkinUI {

class CControlUI;
class CWindowManagerUI;

class ILayoutFactoryCallback {
public:
    virtual ~ILayoutFactoryCallback() {}
    virtual CControlUI* CreateControl(const wchar_t* tag) = 0;
};

class CLayoutBuilder {
public:
    // nesting: where the layout built stands among nested layouts (by
    // default a top layout).
    explicit CLayoutBuilder(const LayoutNesting& nesting = LayoutNesting());
    ~CLayoutBuilder();
    CLayoutBuilder(const CLayoutBuilder&) = delete;
    CLayoutBuilder& operator=(const CLayoutBuilder&) = delete;

    // source: layout text starting with "<", a file or archive member name,
    // or MAKEINTRESOURCEW(id) of a resource of the given type.
    CControlUI* CreateFromXml(const wchar_t* source, const wchar_t* type = nullptr,
                              ILayoutFactoryCallback* callback = nullptr, CWindowManagerUI* manager = nullptr,
                              CControlUI* parent = nullptr);
    CControlUI* ApplyWindowAttributes(ILayoutFactoryCallback* callback, CWindowManagerUI* manager,
                                      CControlUI* parent);
    CControlUI* ParseElements(CXmlNode& node, CControlUI* parent, CWindowManagerUI* manager);
    CXmlMarkup* GetMarkup() { return &m_xml; }

    // The control class of a known tag (null for others).
    static CControlUI* CreateKnownControl(const wchar_t* tag);

private:
    void ApplyResourceElement(CXmlNode& node, CWindowManagerUI* manager);
    void ApplyWindowAttribute(CWindowManagerUI* manager, const wchar_t* name, const wchar_t* value);
    void IncludeLayout(CXmlNode& node, CControlUI* parent, CWindowManagerUI* manager);
    bool ParseTreeNode(CXmlNode& node, CControlUI* parent, CWindowManagerUI* manager);

    CXmlMarkup m_xml;
    ILayoutFactoryCallback* m_pCallback = nullptr;
    const wchar_t* m_pResourceType = nullptr;
    LayoutNesting m_nesting;
};

}  // namespace SkinUI
