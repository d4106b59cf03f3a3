/*
 * Turns layout markup into a control tree. CreateFromXml loads the markup from a module resource,
 * an inline string or a file. ApplyWindowAttributes then gives the root's Image, Font and Default
 * elements and the Window attributes to the manager, and ParseElements walks the elements
 * recursively. Each element is created by the tag table, then by plugin factories, then by the
 * caller's callback. Its children are built first; it then joins its parent's container and takes
 * class defaults and attributes while the manager is bound for that moment only. Include recurses
 * through fresh builders bounded by LayoutNesting, and tree nodes are placed by ParseTreeNode.
 */
#include "layout_builder.h"
#include "paint_manager.h"
#include "control_tags.h"
#include "control_ui.h"
#include "container_ui.h"
#include "tree_view_ui.h"
#include "nested_layout.h"
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

namespace {

// Base 10 with no end check: text without leading digits reads as 0, so a bad "count" or "size"
// becomes 0.
long ReadLong(const wchar_t* text) { return wcstol(text, nullptr, 10); }

}  // namespace

// The nesting is where this builder stands among included layouts. Include and ChildLayout derive
// their inner level from it.
CLayoutBuilder::CLayoutBuilder(const LayoutNesting& nesting) : m_nesting(nesting) {}

// Releases the parsed document held in m_xml when the builder ends.
CLayoutBuilder::~CLayoutBuilder() { m_xml.Release(); }

CControlUI* CLayoutBuilder::CreateKnownControl(const wchar_t* tag) { return CreateControlForTag(tag); }

// An integer resource id needs type and is read from the resource module as UTF-8. A string whose
// first character is '<' is the markup itself. Anything else is a file path read as UTF-8. Any
// load failure gives null with nothing built.
CControlUI* CLayoutBuilder::CreateFromXml(const wchar_t* source, const wchar_t* type, ILayoutFactoryCallback* callback,
                                          CWindowManagerUI* manager, CControlUI* parent) {
    if (!source) return nullptr;
    if (IS_INTRESOURCE(source)) {
        if (!type) return nullptr;
        HINSTANCE module = CWindowManagerUI::ResourceModule();
        HRSRC res = FindResourceW(module, source, type);
        if (!res) return nullptr;
        HGLOBAL global = LoadResource(module, res);
        if (!global) return nullptr;
        DWORD size = SizeofResource(module, res);
        const BYTE* data = static_cast<const BYTE*>(LockResource(global));
        // A resource that cannot be locked, or is empty, counts as a failed load. The resource is
        // freed whether parsing succeeded or not.
        bool ok = data && size > 0 && m_xml.LoadFromMemory(data, size, XMLFILE_ENCODING_UTF8);
        FreeResource(global);
        if (!ok) return nullptr;
        // Remembered so that this layout's Include elements read their source as a resource id of
        // the same type, not as a path.
        m_pResourceType = type;
    } else if (source[0] == L'<') {
        if (!m_xml.LoadFromString(source)) return nullptr;
    } else {
        if (!m_xml.LoadFromFile(source, XMLFILE_ENCODING_UTF8)) return nullptr;
    }
    return ApplyWindowAttributes(callback, manager, parent);
}

// Applies one Image, Font or Default element to the manager. An element without its name attribute
// does nothing, and attributes it does not know are skipped.
void CLayoutBuilder::ApplyResourceElement(CXmlNode& node, CWindowManagerUI* manager) {
    const wchar_t* tag = node.GetName();
    if (wcscmp(tag, L"Image") == 0) {
        const wchar_t* name = nullptr;
        const wchar_t* restype = nullptr;
        DWORD mask = 0;
        for (int i = 0; i < node.AttributeCount(); ++i) {
            const wchar_t* n = node.AttributeName(i);
            const wchar_t* v = node.AttributeValue(i);
            if (wcscmp(n, L"name") == 0) name = v;
            else if (wcscmp(n, L"restype") == 0) restype = v;
            else if (wcscmp(n, L"mask") == 0) mask = ParseColorValue(v);
        }
        if (name) manager->LoadImageEntry(name, restype, mask);
    } else if (wcscmp(tag, L"Font") == 0) {
        const wchar_t* face = nullptr;
        // The size is 12 when the element gives none; a non-numeric size reads as 0.
        int size = 12;
        bool bold = false, underline = false, italic = false, isDefault = false;
        for (int i = 0; i < node.AttributeCount(); ++i) {
            const wchar_t* n = node.AttributeName(i);
            const wchar_t* v = node.AttributeValue(i);
            if (wcscmp(n, L"name") == 0) face = v;
            else if (wcscmp(n, L"size") == 0) size = int(ReadLong(v));
            else if (wcscmp(n, L"bold") == 0) bold = ParseBoolValue(v);
            else if (wcscmp(n, L"underline") == 0) underline = ParseBoolValue(v);
            else if (wcscmp(n, L"italic") == 0) italic = ParseBoolValue(v);
            else if (wcscmp(n, L"default") == 0) isDefault = ParseBoolValue(v);
        }
        if (face) {
            manager->CreateSkinFont(face, size, bold, underline, italic);
            // With default set, the font is both added to the skin's fonts and made the manager's
            // default.
            if (isDefault) manager->ReplaceDefaultFont(face, size, bold, underline, italic);
        }
    } else if (wcscmp(tag, L"Default") == 0) {
        const wchar_t* name = nullptr;
        // A Default element without a value still registers its class, with an empty attribute
        // list.
        const wchar_t* value = L"";
        for (int i = 0; i < node.AttributeCount(); ++i) {
            const wchar_t* n = node.AttributeName(i);
            if (wcscmp(n, L"name") == 0) name = node.AttributeValue(i);
            else if (wcscmp(n, L"value") == 0) value = node.AttributeValue(i);
        }
        if (name) manager->AddClassDefaults(name, value);
    }
}

// Each recognised attribute goes to the manager or to its shadow; any other name is ignored
// without a report.
void CLayoutBuilder::ApplyWindowAttribute(CWindowManagerUI* pm, const wchar_t* name, const wchar_t* value) {
    CShadowUI* shadow = pm->WindowShadow();
    if (wcscmp(name, L"size") == 0) {
        SIZE s = ParseSizeValue(value);
        pm->SetStartSize(s.cx, s.cy);
    } else if (wcscmp(name, L"sizebox") == 0) {
        pm->SetResizeBorders(ParseRectValue(value));
    } else if (wcscmp(name, L"caption") == 0) {
        pm->SetCaptionArea(ParseRectValue(value));
    } else if (wcscmp(name, L"roundcorner") == 0) {
        SIZE s = ParseSizeValue(value);
        pm->SetCornerRounding(s.cx, s.cy);
    } else if (wcscmp(name, L"mininfo") == 0) {
        SIZE s = ParseSizeValue(value);
        pm->SetMinTrackSize(s.cx, s.cy);
    } else if (wcscmp(name, L"maxinfo") == 0) {
        SIZE s = ParseSizeValue(value);
        pm->SetMaxTrackSize(s.cx, s.cy);
    } else if (wcscmp(name, L"alpha") == 0) {
        int alpha = int(ReadLong(value));
        // Clamped to 0..255: "300" gives 255 and "-5" gives 0.
        pm->SetWindowOpacity(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
    } else if (wcscmp(name, L"bktrans") == 0) {
        pm->SetLayeredPainting(ParseBoolValue(value));
    } else if (wcscmp(name, L"disabledfontcolor") == 0) {
        pm->SetDisabledTextColor(ParseColorValue(value));
    } else if (wcscmp(name, L"defaultfontcolor") == 0) {
        pm->SetTextColor(ParseColorValue(value));
    } else if (wcscmp(name, L"linkfontcolor") == 0) {
        pm->SetLinkColor(ParseColorValue(value));
    } else if (wcscmp(name, L"linkhoverfontcolor") == 0) {
        pm->SetLinkHoverColor(ParseColorValue(value));
    } else if (wcscmp(name, L"selectedcolor") == 0) {
        pm->SetSelectedBkColor(ParseColorValue(value));
    } else if (wcscmp(name, L"shadowsize") == 0) {
        shadow->SetShadowSize(int(ReadLong(value)));
    } else if (wcscmp(name, L"shadowsharpness") == 0) {
        shadow->SetShadowSharpness(unsigned(ReadLong(value)));
    } else if (wcscmp(name, L"shadowdarkness") == 0) {
        shadow->SetShadowDarkness(unsigned(ReadLong(value)));
    } else if (wcscmp(name, L"shadowposition") == 0) {
        SIZE s = ParseSizeValue(value);
        shadow->SetShadowPosition(s.cx, s.cy);
    } else if (wcscmp(name, L"shadowcolor") == 0) {
        shadow->SetShadowColor(ParseColorValue(value));
    } else if (wcscmp(name, L"shadowcorner") == 0) {
        RECT r = ParseRectValue(value);
        shadow->SetShadowImageCorner(r.left, r.top, r.right, r.bottom);
    } else if (wcscmp(name, L"shadowimage") == 0) {
        shadow->SetShadowImage(value);
    } else if (wcscmp(name, L"showshadow") == 0) {
        shadow->SetShowShadow(ParseBoolValue(value));
    } else if (wcscmp(name, L"gdiplustext") == 0) {
        pm->SetGdiplusTextMode(ParseBoolValue(value));
    }
}

// Stores the callback for ParseElements and for nested includes. Resources need a manager. Window
// attributes also need a Window root and a manager that already has a window handle, so a layout
// built before its window gets resources but no size or shadow.
CControlUI* CLayoutBuilder::ApplyWindowAttributes(ILayoutFactoryCallback* callback, CWindowManagerUI* manager,
                                                  CControlUI* parent) {
    m_pCallback = callback;
    CXmlNode root = m_xml.GetRoot();
    if (!root.IsValid()) return nullptr;
    if (manager) {
        for (CXmlNode node = root.FirstChild(); node.IsValid(); node = node.NextSibling()) {
            const wchar_t* tag = node.GetName();
            // Only direct children of the root count as resources here; ParseElements skips the
            // same tags.
            if (wcscmp(tag, L"Image") == 0 || wcscmp(tag, L"Font") == 0 || wcscmp(tag, L"Default") == 0)
                ApplyResourceElement(node, manager);
        }
        if (wcscmp(root.GetName(), L"Window") == 0 && manager->GetWindowHandle()) {
            for (int i = 0; i < root.AttributeCount(); ++i)
                ApplyWindowAttribute(manager, root.AttributeName(i), root.AttributeValue(i));
        }
    }
    // The root's children, not the root itself, become controls. The first control at top level is
    // returned.
    return ParseElements(root, parent, manager);
}

// Kept out of ParseElements, which recurses once per nesting level: the two
// text buffers would otherwise sit in every one of its frames.
__attribute__((noinline)) void CLayoutBuilder::IncludeLayout(CXmlNode& node, CControlUI* parent,
                                                            CWindowManagerUI* manager) {
    // An Include without attributes, or without source, adds nothing. Without count, the source is
    // built once.
    if (!node.HasAttributes()) return;
    // Each value holds up to 499 characters and its terminator.
    wchar_t count[500] = {0};
    wchar_t source[500] = {0};
    int repeat = 1;
    if (node.FindAttribute(L"count", count, 500)) repeat = int(ReadLong(count));
    if (!node.FindAttribute(L"source", source, 500)) return;
    LayoutNesting inner;
    // The same source is built repeat times into the same parent. A count of 0 or less builds
    // nothing, and the loop stops at the first repetition EnterInner refuses.
    for (int i = 0; i < repeat && m_nesting.EnterInner(inner); ++i) {
        CLayoutBuilder nested(inner);
        // For a resource-based layout, source is read as a numeric resource id; otherwise it is
        // markup or a file path.
        if (m_pResourceType)
            nested.CreateFromXml(MAKEINTRESOURCEW(ReadLong(source)), m_pResourceType, m_pCallback, manager, parent);
        else
            nested.CreateFromXml(source, nullptr, m_pCallback, manager, parent);
    }
}

// A tree node joins its parent node, or the tree view when it is a top
// node, with its own attributes applied before its children are read (so
// that "defaultexpand" already decides whether they are shown). False when
// a top node has no tree view to go to.
bool CLayoutBuilder::ParseTreeNode(CXmlNode& node, CControlUI* parent, CWindowManagerUI* manager) {
    // Only a parent answering TreeNode counts as a parent node. With any other parent, or none,
    // this node is a top node.
    CTreeNodeUI* parentNode = parent ? static_cast<CTreeNodeUI*>(parent->GetInterface(L"TreeNode")) : nullptr;
    CTreeNodeUI* treeNode = new CTreeNodeUI;
    // A child node its parent refuses is deleted, with its XML children unread, and parsing
    // carries on (true).
    if (parentNode && !parentNode->AddChildNode(treeNode)) {
        delete treeNode;
        return true;
    }
    // A node that joined a live view already has its manager and its
    // parent in the list: only a detached node is bound for the moment.
    const bool bind = manager && !treeNode->GetManager();
    if (bind) treeNode->SetManager(manager, nullptr, false);
    // Class defaults go first, so the element's own attributes override them.
    if (manager) {
        const wchar_t* defaults = manager->ClassDefaults(L"TreeNode");
        if (defaults) treeNode->ApplyAttributeList(defaults);
    }
    for (int i = 0; i < node.AttributeCount(); ++i) treeNode->SetAttribute(node.AttributeName(i), node.AttributeValue(i));
    // A node that was detached goes back to having no manager before its children are read.
    if (bind) treeNode->SetManager(nullptr, nullptr, false);
    // Its children are parsed with treeNode as parent, so each comes back here as a child node.
    if (node.HasChildren()) ParseElements(node, treeNode, manager);
    // A child node is already in place; only a top node still has to join the view.
    if (parentNode) return true;
    CTreeViewUI* view = parent ? static_cast<CTreeViewUI*>(parent->GetInterface(L"TreeView")) : nullptr;
    if (!view || !view->Add(treeNode)) {
        // The node takes its child nodes, which are in no view yet, with it.
        delete treeNode;
        // False, which aborts the whole parse, only when no tree view is found. A refused Add
        // drops just this node.
        return view != nullptr;
    }
    return true;
}

// Builds each child element of root and returns the first control made at this level. Null when a
// top tree node finds no tree view, or when parent is not a container.
CControlUI* CLayoutBuilder::ParseElements(CXmlNode& root, CControlUI* parent, CWindowManagerUI* manager) {
    IContainerUI* container = nullptr;
    // The parent's container interface is looked up once per level, and only when a control has to
    // be added.
    bool containerFetched = false;
    CControlUI* first = nullptr;
    for (CXmlNode node = root.FirstChild(); node.IsValid(); node = node.NextSibling()) {
        const wchar_t* tag = node.GetName();
        // Resource tags were handled at the root by ApplyWindowAttributes; at any level they
        // create no control.
        if (wcscmp(tag, L"Image") == 0 || wcscmp(tag, L"Font") == 0 || wcscmp(tag, L"Default") == 0) continue;
        if (wcscmp(tag, L"Include") == 0) {
            IncludeLayout(node, parent, manager);
            continue;
        }
        if (wcscmp(tag, L"TreeNode") == 0) {
            if (!ParseTreeNode(node, parent, manager)) return nullptr;
            continue;
        }
        // Lookup order: the library's tag table, then each plugin factory until one answers, then
        // the caller's callback.
        CControlUI* control = CreateKnownControl(tag);
        if (!control) {
            UiPtrArray* plugins = CWindowManagerUI::PluginFactories();
            for (int i = 0; i < plugins->GetSize() && !control; ++i)
                control = reinterpret_cast<PluginFactoryProc>((*plugins)[i])(tag);
        }
        if (!control && m_pCallback) control = m_pCallback->CreateControl(tag);
        if (!control) {
            // A skin author must learn why part of a layout is missing.
            UiString report = L"SkinUI: layout tag nobody creates, skipped with its children: ";
            report += tag;
            report += L"\n";
            OutputDebugStringW(report);
            continue;
        }

        // Its file is built later, when it is initialised, but nests in this
        // layout all the same.
        if (auto* nested = static_cast<INestedLayoutUI*>(control->GetInterface(L"INestedLayout")))
            nested->SetNesting(m_nesting);
        // Children are built and added bottom up, before this control is placed or gets its
        // attributes.
        if (node.HasChildren()) ParseElements(node, control, manager);

        if (parent) {
            if (!containerFetched) {
                container = static_cast<IContainerUI*>(parent->GetInterface(L"IContainer"));
                containerFetched = true;
            }
            // A parent that is not a container ends this level: the control is deleted and null
            // returned, while controls already added stay with the parent.
            if (!container) {
                delete control;
                return nullptr;
            }
            // A refused Add drops only this control and its subtree; later siblings are still
            // tried.
            if (!container->Add(control)) {
                delete control;
                continue;
            }
        }
        // The manager is bound only while defaults and attributes are applied, and cleared again
        // afterwards.
        if (manager) {
            control->SetManager(manager, nullptr, false);
            // Class defaults come before the element's own attributes, so the element's values win
            // on a conflict.
            const wchar_t* defaults = manager->ClassDefaults(tag);
            if (defaults) control->ApplyAttributeList(defaults);
        }
        for (int i = 0; i < node.AttributeCount(); ++i) control->SetAttribute(node.AttributeName(i), node.AttributeValue(i));
        if (manager) control->SetManager(nullptr, nullptr, false);
        // Under a parent, every control belongs to its container and first only reports the first
        // one. Without a parent, only the first survives as the returned root.
        if (!first) {
            first = control;
        } else if (!parent) {
            // A second top-level control has no owner: free it rather than
            // leak it.
            delete control;
        }
    }
    return first;
}

}  // namespace SkinUI
