#pragma once
// The selection side of a tab layout, answered by GetInterface("ITabSelect"):
// buttons bound to a tab layout select its page through it.

namespace SkinUI {

class ITabSelectUI {
public:
    virtual ~ITabSelectUI() {}
    virtual bool SelectItem(int index) = 0;
};

}  // namespace SkinUI
