// The layout tags of the COM-hosting controls: each builds its class, which
// answers its tag name.
#include <gtest/gtest.h>
#include <ole2.h>
#include "engine_fixture.h"
#include "container_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// Checks that each COM-hosting layout tag builds a control whose class is the tag name plus "UI",
// and that the control answers its own tag as an interface. The browser and Flash controls must
// also answer the ActiveX interface, and the rich edit must answer IContainer.
TEST(ComTags, EachTagBuildsItsControl) {
    // OLE is initialised around the inner block, so the tree and its controls are destroyed before
    // OleUninitialize.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    {
        OfflineTree tree(
            L"<Window><VerticalLayout><RichEdit name=\"RichEdit\"/><ActiveX name=\"ActiveX\"/>"
            L"<WebBrowser name=\"WebBrowser\" delaycreate=\"true\"/><Flash name=\"Flash\"/></VerticalLayout></Window>");
        const wchar_t* tags[] = {L"RichEdit", L"ActiveX", L"WebBrowser", L"Flash"};
        for (const wchar_t* tag : tags) {
            CControlUI* c = tree.Find(tag);
            ASSERT_NE(c, nullptr) << Narrow(tag);
            // For example, the tag L"Flash" must give the class L"FlashUI".
            EXPECT_EQ(std::wstring(c->GetClass()), std::wstring(tag) + L"UI");
            EXPECT_EQ(c->GetInterface(tag), static_cast<void*>(c)) << Narrow(tag);
        }
        EXPECT_NE(tree.Find(L"WebBrowser")->GetInterface(L"ActiveX"), nullptr);
        EXPECT_NE(tree.Find(L"Flash")->GetInterface(L"ActiveX"), nullptr);
        EXPECT_NE(tree.Find(L"RichEdit")->GetInterface(L"IContainer"), nullptr);
    }
    OleUninitialize();
}

}  // namespace
