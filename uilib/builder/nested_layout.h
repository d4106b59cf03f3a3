#pragma once
// A control that builds a layout file of its own once it is initialised (the
// ChildLayout). The builder that creates it tells it how deeply the layout it
// came from is nested, so that files that include each other, by "Include"
// or by ChildLayout, stop at one shared depth. The builder knows such a
// control only by this interface ("INestedLayout").
namespace SkinUI {

class INestedLayoutUI {
public:
    virtual void SetNestingDepth(int depth) = 0;

protected:
    ~INestedLayoutUI() = default;
};

}  // namespace SkinUI
