// The web browser and Flash controls: what Wine can run here (the browser is
// created and activates but renders nothing; there is no Flash player), the
// answers of their COM parts, and their sinks against the recording test
// control standing in for the player.
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "web_browser_ui.h"
#include "flash_ui.h"
#include "active_x_site.h"
#include "control_record.h"

using namespace SkinUI;
using namespace enginetest;
using namespace comtest;

namespace {

// Tests that the browser and Flash hosts build their COM objects inside a real test window, answer
// their COM interfaces with fixed results, and connect their event sinks to the object they host.
// HostWindowTest opens a layout with one floating control named "ax" and hands back that control's
// interface for the tag. Most tests then read the recording test control's log through
// ControlRecord to see which calls reached it. kClsidFlash is the class ID the Flash control must
// report by default.
const CLSID kClsidFlash = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test runs between OleInitialize and OleUninitialize, and stops at once if the
        // recording test control's module or any of its exports could not be loaded.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        ASSERT_TRUE(record.Loaded());
    }
    void TearDown() override {
        // The window, and every object it hosts, is destroyed before OleUninitialize, so their
        // releases still happen while OLE is initialised.
        window.reset();
        OleUninitialize();
    }
    // Returns nullptr when the window cannot be opened; otherwise asks the control named "ax" for
    // the interface named by the tag, so the tag picks both the layout element and the type
    // returned.
    template <class T>
    T* Open(const std::wstring& attributes, const wchar_t* tag) {
        // The layout is kept in the fixture, so the pointer handed to TestWindow stays valid for
        // the window's whole life.
        layout = Layout(attributes, tag);
        window.reset(new TestWindow(layout.c_str()));
        if (!window->Open(300, 200)) return nullptr;
        return static_cast<T*>(window->Find(L"ax")->GetInterface(tag));
    }
    // Sends a fake key or mouse message for the test window through the paint manager's
    // accelerator filters; true means some filter took it.
    bool AcceleratorTaken(UINT message) {
        MSG msg = {window->GetWindowHandle(), message, 'A', 0, 0, {0, 0}};
        return window->pm.RunAcceleratorFilters(&msg);
    }

    ControlRecord record;
    std::wstring layout;
    std::unique_ptr<TestWindow> window;
};

TEST_F(HostWindowTest, WebBrowserIsCreatedWindowedWithItsSinkConnected) {
    CWebBrowserUI* browser = Open<CWebBrowserUI>(L"homepage=\"about:blank\"", L"WebBrowser");
    ASSERT_NE(browser, nullptr);
    EXPECT_STREQ(browser->GetClass(), L"WebBrowserUI");
    EXPECT_STREQ(browser->GetHomePage(), L"about:blank");
    EXPECT_FALSE(browser->IsAutoNavigation());
    ASSERT_TRUE(browser->IsCreated());
    ASSERT_NE(browser->Site(), nullptr) << "the system's browser control could not be created";
    EXPECT_TRUE(browser->Site()->IsInPlaceActive());
    EXPECT_FALSE(browser->Site()->IsWindowless());
    ASSERT_NE(browser->GetWebBrowser2(), nullptr);
    EXPECT_NE(browser->EventCookie(), 0u) << "the browser refused the event sink";

    // Keys go to the browser only while the focus is inside its window.
    SetFocus(window->GetWindowHandle());
    // A null message is not taken, and neither is Tab while the focus is on the host window rather
    // than inside the browser's own window.
    EXPECT_EQ(browser->TranslateAccelerator(nullptr), S_FALSE);
    MSG key = {window->GetWindowHandle(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_EQ(browser->TranslateAccelerator(&key), S_FALSE);

    // Letting go releases the browser, its site and the sink together.
    browser->ReleaseControl();
    EXPECT_FALSE(browser->IsCreated());
    EXPECT_EQ(browser->Site(), nullptr);
    EXPECT_EQ(browser->GetWebBrowser2(), nullptr);
    EXPECT_EQ(browser->EventCookie(), 0u);
    // With the browser released, no accelerator filter is left to take the key.
    EXPECT_FALSE(AcceleratorTaken(WM_KEYDOWN));
    // Placing the control again must create a new site, so releasing it does not disable the
    // control for good.
    browser->SetPos({10, 10, 110, 60});
    EXPECT_NE(browser->Site(), nullptr) << "created again at the next placement";
}

TEST_F(HostWindowTest, WebBrowserAutoNavigationWithoutHomePageStillCreates) {
    // autonavi without a homepage attribute must still lead to a site.
    CWebBrowserUI* browser = Open<CWebBrowserUI>(L"autonavi=\"true\"", L"WebBrowser");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->IsAutoNavigation());
    EXPECT_NE(browser->Site(), nullptr);
}

TEST_F(HostWindowTest, WebBrowserOverAnotherObjectHasNoBrowserAndNoSink) {
    // The clsid attribute points the browser control at the windowless test control, which is not
    // a browser: a site exists, but no IWebBrowser2 is found and no connection point is looked up.
    CWebBrowserUI* browser = Open<CWebBrowserUI>(ControlAttributes(kTestWindowless), L"WebBrowser");
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(browser->Site(), nullptr);
    EXPECT_EQ(browser->GetWebBrowser2(), nullptr);
    EXPECT_EQ(browser->EventCookie(), 0u);
    EXPECT_FALSE(record.HasPrefix("FindConnectionPoint")) << record.Log();
    MSG key = {window->GetWindowHandle(), WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    // With no browser behind it, TranslateAccelerator answers E_NOTIMPL instead of S_FALSE.
    EXPECT_EQ(browser->TranslateAccelerator(&key), E_NOTIMPL);
}

TEST_F(HostWindowTest, WebBrowserWhoseCreationFailedIsNotTriedAgainUntilTheClassChanges) {
    // The test control is set up so that its initialisation fails; the control still counts as
    // created, but keeps no site.
    CWebBrowserUI* browser = Open<CWebBrowserUI>(ControlAttributes(kTestInitNewFails), L"WebBrowser");
    ASSERT_NE(browser, nullptr);
    // Four new placements must not trigger new creation attempts.
    for (int x = 11; x <= 14; ++x) browser->SetPos({x, 10, x + 100, 60});
    EXPECT_TRUE(browser->IsCreated());
    EXPECT_EQ(browser->Site(), nullptr);
    const std::string log = record.Log();
    EXPECT_NE(log.find("CreateInstance:4"), std::string::npos) << log;
    // find and rfind meet at the same offset only when the CreateInstance entry appears exactly
    // once in the log.
    EXPECT_EQ(log.find("CreateInstance:4"), log.rfind("CreateInstance:4")) << "created more than once:\n" << log;

    // Changing the CLSID clears the failed state, so the next placement tries again.
    ASSERT_TRUE(browser->SetCLSID(TEST_CONTROL_CLSID(kTestWindowless)));
    browser->SetPos({10, 10, 110, 60});
    EXPECT_NE(browser->Site(), nullptr) << "a new class is tried";
}

// Checks the browser control's COM answers on a control that was never placed, with no browser
// behind it.
TEST(WebBrowserParts, AnswerTheBrowserAsDocumented) {
    CWebBrowserUI browser;
    struct Query {
        IID iid;
        HRESULT expected;
    } queries[] = {{IID_IUnknown, S_OK},          {IID_IDispatch, S_OK},        {kDiidWebBrowserEvents2, S_OK},
                   {kIidDocHostUIHandler, S_OK},  {IID_IServiceProvider, S_OK}, {IID_IOleCommandTarget, S_OK},
                   {IID_IOleObject, E_NOINTERFACE}};
    // Every listed interface must give its expected result; an interface handed out is released
    // again.
    for (const Query& q : queries) {
        IUnknown* out = nullptr;
        // The cast picks the IDispatch base, so QueryInterface is called through one definite
        // IUnknown path of the multiply inherited control.
        EXPECT_EQ(static_cast<IDispatch&>(browser).QueryInterface(q.iid, reinterpret_cast<void**>(&out)), q.expected);
        if (out) out->Release();
    }

    // The sentinel value 1 shows whether QueryService overwrites the out pointer.
    void* service = reinterpret_cast<void*>(1);
    // Only the download manager service for its own IID is served, and its Download answers S_OK
    // even when every argument is null.
    EXPECT_EQ(browser.QueryService(kIidDownloadManager, kIidDownloadManager, &service), S_OK);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(static_cast<IDownloadManager*>(service)->Download(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0),
              S_OK);
    static_cast<IUnknown*>(service)->Release();
    // Asked for the same service under another IID, it refuses and sets the out pointer to null.
    EXPECT_EQ(browser.QueryService(kIidDownloadManager, IID_IUnknown, &service), E_NOINTERFACE);
    EXPECT_EQ(service, nullptr);

    EXPECT_EQ(browser.QueryStatus(nullptr, 0, nullptr, nullptr), OLECMDERR_E_NOTSUPPORTED);
    VARIANT out;
    VariantInit(&out);
    // A null group and an unrelated group are both unknown groups; in the doc host command group,
    // command 41 is unsupported.
    EXPECT_EQ(browser.Exec(nullptr, 40, 0, nullptr, &out), OLECMDERR_E_UNKNOWNGROUP);
    EXPECT_EQ(browser.Exec(&IID_IUnknown, 40, 0, nullptr, &out), OLECMDERR_E_UNKNOWNGROUP);
    EXPECT_EQ(browser.Exec(&kCgidDocHostCommandHandler, 41, 0, nullptr, &out), OLECMDERR_E_NOTSUPPORTED);
    // A script error without a document to read: the page still goes on.
    EXPECT_TRUE(FAILED(browser.Exec(&kCgidDocHostCommandHandler, 40, 0, nullptr, &out)));
    EXPECT_EQ(out.vt, VT_BOOL);
    EXPECT_EQ(out.boolVal, VARIANT_TRUE);

    // DISPIDs in the list are taken with S_OK and an unlisted one gets DISP_E_MEMBERNOTFOUND; any
    // IID other than IID_NULL gets E_INVALIDARG.
    struct Event {
        DISPID id;
        HRESULT expected;
    } events[] = {{102, S_OK}, {105, S_OK}, {250, S_OK}, {252, S_OK}, {271, S_OK}, {273, S_OK},
                  {999, DISP_E_MEMBERNOTFOUND}};
    for (const Event& e : events)
        EXPECT_EQ(browser.Invoke(e.id, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr), e.expected) << e.id;
    EXPECT_EQ(browser.Invoke(102, IID_IUnknown, 0, 0, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    // The count starts at 5 so the test can see GetTypeInfoCount set it to 0 even while answering
    // E_NOTIMPL.
    UINT count = 5;
    EXPECT_EQ(browser.GetTypeInfoCount(&count), E_NOTIMPL);
    EXPECT_EQ(count, 0u);

    EXPECT_EQ(browser.ShowContextMenu(0, nullptr, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(browser.GetExternal(nullptr), S_FALSE);
    // TranslateUrl refuses and sets the out string to null, which the sentinel 1 makes visible.
    LPWSTR translated = reinterpret_cast<LPWSTR>(1);
    EXPECT_EQ(browser.TranslateUrl(0, nullptr, &translated), E_NOTIMPL);
    EXPECT_EQ(translated, nullptr);
    // Key messages get E_NOTIMPL here, while a non-key message such as a mouse move gets S_FALSE.
    MSG key = {nullptr, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    EXPECT_EQ(browser.TranslateAccelerator(&key), E_NOTIMPL);
    MSG move = {nullptr, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    EXPECT_EQ(browser.TranslateAccelerator(&move), S_FALSE);
}

TEST_F(HostWindowTest, FlashWithoutAPlayerCreatesNothingAndDrawsNothing) {
    CFlashUI* flash = Open<CFlashUI>(L"", L"Flash");
    ASSERT_NE(flash, nullptr);
    EXPECT_STREQ(flash->GetClass(), L"FlashUI");
    EXPECT_EQ(flash->GetCLSID(), kClsidFlash);
    // The control counts as created even though no player object or site exists.
    EXPECT_TRUE(flash->IsCreated());
    EXPECT_EQ(flash->Site(), nullptr);
    EXPECT_EQ(flash->GetPlayer(), nullptr);
    EXPECT_EQ(flash->EventCookie(), 0u);
    EXPECT_FALSE(AcceleratorTaken(WM_KEYDOWN));
    // No pixel inside the control's rectangle may differ from the white layout background.
    Canvas canvas(300, 200);
    window->pm.PaintTreeTo(canvas.Dc(), {0, 0, 300, 200});
    EXPECT_EQ(canvas.CountNot({10, 10, 110, 60}, 0xFFFFFF), 0);
}

TEST_F(HostWindowTest, FlashSinkTakesThePlayersEventsUntilReleased) {
    // The test control answers as the player.
    CFlashUI* flash = Open<CFlashUI>(ControlAttributes(kTestWindowless), L"Flash");
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(flash->GetPlayer(), nullptr);
    EXPECT_TRUE(record.Has("Advise:event-interface")) << record.Log();
    EXPECT_NE(flash->EventCookie(), 0u);
    // While the sink is connected, the test control can fire both of these DISPIDs and each is
    // taken with S_OK.
    EXPECT_EQ(record.Fire(1), S_OK);
    EXPECT_EQ(record.Fire(0x7A6), S_OK);

    // Keys reach the player while the focus is in its (here: the) window.
    SetFocus(window->GetWindowHandle());
    record.Clear();
    EXPECT_FALSE(AcceleratorTaken(WM_KEYDOWN)) << "the player answers S_FALSE: not taken";
    // The key reaches the player as TranslateAccelerator with WM_KEYDOWN (0x0100).
    EXPECT_TRUE(record.Has("TranslateAccelerator:0x0100")) << record.Log();
    record.Clear();
    // A mouse move never reaches the player, so nothing is recorded.
    AcceleratorTaken(WM_MOUSEMOVE);
    EXPECT_EQ(record.Log(), "");

    flash->ReleaseControl();
    // Releasing unadvises the sink and drops the player and site; firing then gets E_FAIL, and the
    // test control's live count falls to zero.
    EXPECT_TRUE(record.Has("Unadvise:7")) << record.Log();
    EXPECT_EQ(flash->EventCookie(), 0u);
    EXPECT_EQ(flash->GetPlayer(), nullptr);
    EXPECT_EQ(flash->Site(), nullptr);
    EXPECT_EQ(record.Fire(1), E_FAIL) << "no sink left";
    EXPECT_EQ(record.Live(), 0);
}

// A Flash control that was never placed answers its sink interfaces, takes any DISPID with S_OK,
// and answers S_FALSE to RegisterEventHandler because it has no player.
TEST(FlashParts, SinkAnswersItsEventInterfaceAndTakesEveryEvent) {
    CFlashUI flash;
    const IID answered[] = {IID_IUnknown, IID_IDispatch, kDiidShockwaveFlashEvents};
    for (const IID& iid : answered) {
        IUnknown* out = nullptr;
        EXPECT_EQ(flash.QueryInterface(iid, reinterpret_cast<void**>(&out)), S_OK);
        if (out) out->Release();
    }
    IUnknown* out = nullptr;
    EXPECT_EQ(flash.QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&out)), E_NOINTERFACE);
    EXPECT_EQ(flash.Invoke(1234, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(flash.RegisterEventHandler(true), S_FALSE) << "no player";
}

}  // namespace
