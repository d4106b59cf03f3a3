#pragma once
// The control classes the layout builder creates by tag name.
#include <windows.h>

namespace SkinUI {

class CControlUI;

struct ControlTag {
    const wchar_t* tag;
    CControlUI* (*create)();
};

// Every tag the library knows, in one table (count in tagCount).
const ControlTag* KnownControlTags(int* tagCount);
// A new control of the tag's class; null for a tag the library does not know.
CControlUI* CreateControlForTag(const wchar_t* tag);

}  // namespace SkinUI
