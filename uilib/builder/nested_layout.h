#pragma once
// Layouts built inside layouts, through "Include" elements and ChildLayout
// files alike. A layout that comes back to itself (directly or through
// others) must stop: one depth bounds how deeply they nest, and one count
// bounds how many one top layout builds in all, so a file that comes back to
// itself twice stops long before its 2^32 copies.
#include <memory>

namespace SkinUI {

class LayoutNesting {
public:
    enum { kMaxDepth = 32, kMaxLayouts = 1024 };

    // A top layout: nested in none, with the whole count ahead of it.
    LayoutNesting() : m_left(std::make_shared<int>(kMaxLayouts)) {}

    int Depth() const { return m_depth; }

    // One more layout built inside this one, which shares its count: false,
    // and nothing counted, when it would nest deeper than kMaxDepth or the
    // count is spent.
    bool EnterInner(LayoutNesting& inner) const {
        if (m_depth >= kMaxDepth || *m_left <= 0) return false;
        --*m_left;
        inner.m_depth = m_depth + 1;
        inner.m_left = m_left;
        return true;
    }

private:
    int m_depth = 0;
    std::shared_ptr<int> m_left;
};

// A control that builds a layout file of its own once it is initialised (the
// ChildLayout). The builder that creates it tells it where the layout it
// came from stands, so that its file nests in that layout. The builder knows
// such a control only by this interface ("INestedLayout").
class INestedLayoutUI {
public:
    virtual void SetNesting(const LayoutNesting& nesting) = 0;

protected:
    ~INestedLayoutUI() = default;
};

}  // namespace SkinUI
