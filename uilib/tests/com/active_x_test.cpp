// The ActiveX host against the recording test control (loaded through
// "modulename"): windowless and windowed activation, placement, input
// routing, release and re-creation, refused names and failing objects.
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "active_x_ui.h"
#include "active_x_site.h"
#include "test_control.h"
#include "control_record.h"

using namespace SkinUI;
using namespace enginetest;
using namespace comtest;

namespace {

// A filter behind the control's: sees what the control left unhandled.
struct LaterFilter : IMessageFilterUI {
    std::vector<UINT> seen;
    // Returns 0 and leaves the handled flag as it is, so it only records and never stops a
    // message.
    LRESULT FilterMessage(UINT message, WPARAM, LPARAM, bool&) override {
        seen.push_back(message);
        return 0;
    }
    bool Saw(UINT message) const { return std::find(seen.begin(), seen.end(), message) != seen.end(); }
};

// OLE is initialised per test; TearDown destroys the window before OleUninitialize, so the control
// is released while COM is still up.
class ActiveXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        ASSERT_TRUE(record.Loaded()) << "the test control DLL is missing beside the test program";
    }
    void TearDown() override {
        window.reset();
        OleUninitialize();
    }
    // Builds the layout around the given attributes, opens a 300 by 200 window and reaches the
    // control named "ax" through its "ActiveX" interface.
    void Open(const std::wstring& attributes) {
        layout = Layout(attributes);
        window.reset(new TestWindow(layout.c_str()));
        ASSERT_TRUE(window->Open(300, 200));
        host = static_cast<CActiveXUI*>(window->Find(L"ax")->GetInterface(L"ActiveX"));
        ASSERT_NE(host, nullptr);
    }
    HWND Hwnd() const { return window->GetWindowHandle(); }
    // Pumps after the synchronous send, so any follow-up posted messages are processed before the
    // record is checked.
    LRESULT Send(UINT message, WPARAM wParam, int x, int y) {
        LRESULT r = SendMessageW(Hwnd(), message, wParam, MAKELPARAM(x, y));
        window->Pump();
        return r;
    }
    // The line the test control records for a forwarded message: the message in four hex digits,
    // then the point.
    std::string At(UINT message, int x, int y) {
        char line[64];
        snprintf(line, sizeof(line), "OnWindowMessage:0x%04x %d,%d", message, x, y);
        return line;
    }

    ControlRecord record;
    std::wstring layout;
    std::unique_ptr<TestWindow> window;
    CActiveXUI* host = nullptr;
};

TEST_F(ActiveXTest, WindowlessControlIsActivatedInTheWindowAndDrawn) {
    Open(ControlAttributes(kTestWindowless));
    ASSERT_TRUE(host->IsCreated());
    ASSERT_NE(host->Site(), nullptr);
    EXPECT_TRUE(host->Site()->IsWindowless());
    EXPECT_TRUE(host->Site()->IsInPlaceActive());
    EXPECT_EQ(host->GetHostWindow(), Hwnd());
    // Creation in its order: the site after InitNew, names, the notification,
    // activation at the control's place, then the site of IObjectWithSite.
    const std::string log = record.Log();
    const char* steps[] = {"CreateInstance:1", "InitNew", "SetClientSite:site", "SetHostNames:UIActiveX",
                           "DoVerb:-5 parent=window rect=10,10,110,60", "OnInPlaceActivateEx:0x00000000",
                           "GetWindowContext:0x00000000 pos=10,10,110,60 frame=yes", "SetSite:site"};
    // Each step is searched from where the previous one was found, so the order is checked without
    // requiring the steps to be adjacent.
    size_t at = 0;
    for (const char* step : steps) {
        size_t found = log.find(step, at);
        EXPECT_NE(found, std::string::npos) << step << " missing or out of order in:\n" << log;
        if (found != std::string::npos) at = found;
    }
    EXPECT_TRUE(record.Has("SetObjectRects:10,10,110,60")) << log;
    EXPECT_TRUE(record.HasPrefix("SetExtent:1 ")) << log;
    EXPECT_NE(window->Joined().find("showactivex:ax"), std::string::npos) << window->Joined();

    Canvas canvas(300, 200);
    window->pm.PaintTreeTo(canvas.Dc(), {0, 0, 300, 200});
    // The control's pixels fill its rect, checked at inner points near both corners; the pixel at
    // 111,61 lies outside the rect and keeps the white background.
    EXPECT_EQ(canvas.Rgb(20, 20), 0x0080FFu) << Hex(canvas.Rgb(20, 20));
    EXPECT_EQ(canvas.Rgb(109, 59), 0x0080FFu);
    EXPECT_EQ(canvas.Rgb(111, 61), 0xFFFFFFu);

    // A new place reaches the object in window coordinates.
    record.Clear();
    // Moving the host reaches the object as new object rects at once.
    host->SetPos({20, 30, 80, 70});
    EXPECT_TRUE(record.Has("SetObjectRects:20,30,80,70")) << record.Log();
    EXPECT_TRUE(record.HasPrefix("SetExtent:1 ")) << record.Log();
}

TEST_F(ActiveXTest, WindowlessControlGetsMouseOnlyWhereItIsHitOrWhileCapturing) {
    Open(ControlAttributes(kTestWindowless));
    record.Clear();
    // The control reports a hit only over part of its rect; 20,30 lies in that part.
    Send(WM_MOUSEMOVE, 0, 20, 30);
    Send(WM_MOUSEMOVE, 0, 90, 30);  // right half: no hit
    EXPECT_TRUE(record.Has(At(WM_MOUSEMOVE, 20, 30))) << record.Log();
    EXPECT_FALSE(record.Has(At(WM_MOUSEMOVE, 90, 30))) << record.Log();

    // The press takes the capture (and the focus): moves go to the control
    // anywhere until the release.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 20, 30);
    EXPECT_TRUE(host->Site()->IsCaptured());
    EXPECT_TRUE(host->IsFocused());
    Send(WM_MOUSEMOVE, MK_LBUTTON, 250, 150);
    Send(WM_LBUTTONUP, 0, 250, 150);
    EXPECT_TRUE(record.Has(At(WM_MOUSEMOVE, 250, 150))) << record.Log();
    EXPECT_TRUE(record.Has(At(WM_LBUTTONUP, 250, 150))) << record.Log();
    EXPECT_FALSE(host->Site()->IsCaptured());
    Send(WM_MOUSEMOVE, 0, 250, 150);
    // find and rfind agree only if the line occurs once, so the move after the release, outside
    // the hit area, was not forwarded.
    EXPECT_EQ(record.Log().find(At(WM_MOUSEMOVE, 250, 150)), record.Log().rfind(At(WM_MOUSEMOVE, 250, 150)));
}

TEST_F(ActiveXTest, WheelAndCursorPointsAreTakenInWindowCoordinates) {
    Open(ControlAttributes(kTestWindowless));
    record.Clear();
    // Client (55,30) lies in the hit half; read as a client point its screen
    // position would lie outside it.
    POINT screen = {55, 30};
    ClientToScreen(Hwnd(), &screen);
    // The screen and client points must differ, or mixing up the coordinates would go unnoticed.
    ASSERT_GE(screen.x, 60) << "the window must not sit at the screen's origin";
    // WM_MOUSEWHEEL carries a screen point in lParam, which the host must turn into window
    // coordinates.
    SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    EXPECT_TRUE(record.HasPrefix("OnWindowMessage:0x020a")) << record.Log();

    // The cursor is shared with every later test on the display: put back.
    POINT before;
    GetCursorPos(&before);
    record.Clear();
    // WM_SETCURSOR carries no point, so the real cursor is moved to the test point and put back
    // right after the send.
    SetCursorPos(screen.x, screen.y);
    SendMessageW(Hwnd(), WM_SETCURSOR, WPARAM(Hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    SetCursorPos(before.x, before.y);
    EXPECT_TRUE(record.HasPrefix("OnWindowMessage:0x0020")) << record.Log();
}

TEST_F(ActiveXTest, KeysNeedTheFocusAndHelpMessagesStayUnhandled) {
    Open(ControlAttributes(kTestWindowless));
    LaterFilter later;
    window->pm.AddMessageFilter(&later);
    record.Clear();
    // Without the focus, a key press is not forwarded to the control.
    Send(WM_KEYDOWN, 'A', 0, 0);
    EXPECT_FALSE(record.HasPrefix("OnWindowMessage:0x0100")) << record.Log();
    host->SetFocus();
    // Cleared so only the key sent with the focus is checked.
    later.seen.clear();
    Send(WM_KEYDOWN, 'A', 0, 0);
    EXPECT_TRUE(record.HasPrefix("OnWindowMessage:0x0100")) << record.Log();
    EXPECT_FALSE(later.Saw(WM_KEYDOWN)) << "a handled key goes no further";

    // The control answers S_OK, yet the context menu goes on to others.
    SendMessageW(Hwnd(), WM_CONTEXTMENU, WPARAM(Hwnd()), MAKELPARAM(30, 30));
    // The help message is forwarded, yet the later filter still sees it, so it was left unhandled.
    EXPECT_TRUE(record.HasPrefix("OnWindowMessage:0x007b")) << record.Log();
    EXPECT_TRUE(later.Saw(WM_CONTEXTMENU));
    window->pm.RemoveMessageFilter(&later);
}

TEST_F(ActiveXTest, WindowedControlLivesInItsOwnChildWindow) {
    Open(ControlAttributes(kTestWindowed));
    ASSERT_TRUE(host->IsCreated());
    EXPECT_FALSE(host->Site()->IsWindowless());
    HWND child = host->Site()->ChildWindow();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(host->GetHostWindow(), child);
    EXPECT_EQ(GetParent(child), Hwnd());
    EXPECT_TRUE(record.Has("ownwindow:created")) << record.Log();
    // A windowed control gets rects relative to its own child window: origin 0,0 with the
    // control's size, here 100 by 50.
    EXPECT_TRUE(record.Has("SetObjectRects:0,0,100,50")) << record.Log();
    RECT rc;
    GetWindowRect(child, &rc);
    // The child's screen rect is mapped into the parent's client coordinates for comparison with
    // the layout rect.
    MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(UiRect(rc), UiRect(10, 10, 110, 60));

    host->SetPos({30, 40, 90, 80});
    GetWindowRect(child, &rc);
    MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(UiRect(rc), UiRect(30, 40, 90, 80));
    EXPECT_TRUE(record.Has("SetObjectRects:0,0,60,40")) << record.Log();

    // Hiding and showing the host hides and shows the child window.
    host->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(child));
    host->SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(child));

    // The frame answers for the window; windowed controls get no filter.
    record.Clear();
    Send(WM_MOUSEMOVE, 0, 20, 30);
    // Mouse input over a windowed control reaches its own window, not the host's filter.
    EXPECT_FALSE(record.HasPrefix("OnWindowMessage")) << record.Log();
}

TEST_F(ActiveXTest, NewClassReleasesTheOldObjectAndCreatesAtTheNextPlacement) {
    Open(ControlAttributes(kTestWindowless));
    EXPECT_EQ(record.Live(), 1);
    record.Clear();
    CLSID next = TEST_CONTROL_CLSID(kTestWindowed);
    // Setting a class releases the current object at once; the new one is created only at the next
    // SetPos.
    ASSERT_TRUE(host->SetCLSID(next));
    EXPECT_FALSE(host->IsCreated());
    host->SetPos({10, 10, 110, 60});
    EXPECT_TRUE(host->IsCreated());
    const std::string log = record.Log();
    // Release order: the site of IObjectWithSite is cleared, then the object is closed, then its
    // client site is cleared, all before the new class is instantiated.
    EXPECT_LT(log.find("SetSite:null"), log.find("Close:1")) << log;
    EXPECT_LT(log.find("Close:1"), log.find("SetClientSite:null")) << log;
    EXPECT_LT(log.find("SetClientSite:null"), log.find("CreateInstance:2")) << log;
    // Live counts the test control's objects still alive, so exactly one exists after the swap.
    EXPECT_EQ(record.Live(), 1);
    EXPECT_FALSE(host->Site()->IsWindowless());
    window.reset();
    EXPECT_EQ(record.Live(), 0) << "closing the window releases the object";
}

TEST_F(ActiveXTest, ClosingAControlThatKeepsItsSiteUncountedTouchesNoFreedSite) {
    // The object gives back a site reference it never took while the window
    // closes; the run's heap check reports any later use of the freed site.
    Open(ControlAttributes(kTestUncountedSite));
    // The control must be fully active, so closing the window runs the whole release path.
    ASSERT_TRUE(host->Site() && host->Site()->IsInPlaceActive());
    window.reset();
    EXPECT_TRUE(record.Has("SetClientSite:null")) << record.Log();
    EXPECT_EQ(record.Live(), 0);
}

TEST_F(ActiveXTest, NullClassIsRefusedAndCreatesNothing) {
    Open(L"modulename=\"uitest_control.dll\" clsid=\"{00000000-0000-0000-0000-000000000000}\"");
    // The parsed null class is kept, but SetCLSID refuses it and nothing is instantiated.
    EXPECT_EQ(host->GetCLSID(), GUID_NULL);
    EXPECT_FALSE(host->SetCLSID(GUID_NULL));
    EXPECT_FALSE(record.HasPrefix("CreateInstance")) << record.Log();
    // out is preset to a non-null value to check that GetControl clears it.
    void* out = reinterpret_cast<void*>(1);
    // Without an object GetControl answers E_PENDING, and E_POINTER when no out pointer is given.
    EXPECT_EQ(host->GetControl(IID_IOleObject, &out), E_PENDING);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(host->GetControl(IID_IOleObject, nullptr), E_POINTER);
}

struct FailureCase {
    const wchar_t* name;
    std::wstring attributes;
    bool factoryReached;
};

// The parameterised fixture reuses ActiveXTest's setup and teardown.
class ActiveXFailureTest : public ActiveXTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ActiveXFailureTest, CreationFailsCleanlyAndLeavesTheControlEmpty) {
    Open(GetParam().attributes);
    // IsCreated stays true after a failed attempt, marking that creation was tried.
    EXPECT_TRUE(host->IsCreated()) << "tried once, not again until the class changes";
    EXPECT_EQ(host->Site(), nullptr);
    EXPECT_EQ(record.HasPrefix("CreateInstance"), GetParam().factoryReached) << record.Log();
    EXPECT_EQ(record.Live(), 0);
    void* out = nullptr;
    EXPECT_EQ(host->GetControl(IID_IOleObject, &out), E_PENDING);
    Canvas canvas(300, 200);
    window->pm.PaintTreeTo(canvas.Dc(), {0, 0, 300, 200});
    // A failed control paints nothing inside its rect.
    EXPECT_EQ(canvas.CountNot({10, 10, 110, 60}, 0xFFFFFF), 0);
    record.Clear();
    Send(WM_MOUSEMOVE, 0, 20, 30);
    // Mouse input over a failed control reaches no object.
    EXPECT_EQ(record.Log(), "");
}

// factoryReached tells whether a CreateInstance call is expected in the record; the three module
// paths that are not plain file names are expected to load nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActiveXFailureTest,
    ::testing::Values(
        FailureCase{L"no IOleObject", ControlAttributes(kTestNoOleObject), true},
        FailureCase{L"InitNew fails", ControlAttributes(kTestInitNewFails), true},
        FailureCase{L"unknown class in the module",
                    L"modulename=\"uitest_control.dll\" clsid=\"{6B1D0A10-5C1E-4E39-9A3B-0000000000FF}\"", false},
        FailureCase{L"parent folder", L"modulename=\"..\\bin\\uitest_control.dll\" clsid=\"" + ClsidText(1) + L"\"",
                    false},
        FailureCase{L"absolute path", L"modulename=\"C:\\windows\\uitest_control.dll\" clsid=\"" + ClsidText(1) + L"\"",
                    false},
        FailureCase{L"sub folder", L"modulename=\"x/uitest_control.dll\" clsid=\"" + ClsidText(1) + L"\"", false}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(ActiveXTest, DelayCreateOffCreatesWhileTheAttributesAreRead) {
    Open(ControlAttributes(kTestWindowless) + L" delaycreate=\"false\"");
    EXPECT_TRUE(host->IsCreated());
    // Created while the attributes are read, before any position is set, so activation gets an
    // empty rect.
    EXPECT_TRUE(record.HasPrefix("DoVerb:-5 parent=window rect=0,0,0,0")) << record.Log();
}

TEST_F(ActiveXTest, ControlInvisibleAtRunTimeNeedsOnlyAViewObject) {
    Open(ControlAttributes(kTestInvisible));
    ASSERT_NE(host->Site(), nullptr);
    // An object invisible at run time is never activated with DoVerb, yet a view object is still
    // obtained.
    EXPECT_FALSE(record.HasPrefix("DoVerb")) << record.Log();
    EXPECT_NE(host->Site()->ViewObject(), nullptr);
}

TEST_F(ActiveXTest, ProgIdNamesTheClass) {
    HKEY key;
    // Registers a ProgID for the windowless class under HKEY_CLASSES_ROOT; it is removed right
    // after Open.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Tirvo.TestControl\\CLSID", 0, nullptr, 0,
                              KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring clsid = ClsidText(kTestWindowless);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid.c_str()),
                   DWORD((clsid.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    Open(L"modulename=\"uitest_control.dll\" clsid=\"Tirvo.TestControl\"");
    // The subkey is deleted first, because RegDeleteKeyW does not delete a key that still has
    // subkeys.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, L"Tirvo.TestControl\\CLSID");
    RegDeleteKeyW(HKEY_CLASSES_ROOT, L"Tirvo.TestControl");
    EXPECT_TRUE(record.Has("CreateInstance:1")) << record.Log();
    EXPECT_TRUE(host->Site() && host->Site()->IsInPlaceActive());
}

TEST_F(ActiveXTest, ContainerEnumeratesTheControlOnceUntilReset) {
    Open(ControlAttributes(kTestWindowless));
    IOleContainer* container = nullptr;
    ASSERT_EQ(static_cast<IOleClientSite*>(host->Site())->GetContainer(&container), S_OK);
    IEnumUnknown* items = nullptr;
    ASSERT_EQ(container->EnumObjects(OLECONTF_EMBEDDINGS, &items), S_OK);
    IUnknown* item = nullptr;
    // fetched is preset so the test sees it overwritten.
    ULONG fetched = 9;
    // A request for five items yields the one embedded control.
    ASSERT_EQ(items->Next(5, &item, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    item->Release();
    // Once the single control has been returned, the next call fetches nothing until Reset.
    EXPECT_EQ(items->Next(1, &item, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    items->Reset();
    ASSERT_EQ(items->Next(1, &item, &fetched), S_OK);
    item->Release();
    IEnumUnknown* clone = nullptr;
    // Cloning the enumerator is not supported.
    EXPECT_EQ(items->Clone(&clone), E_NOTIMPL);
    items->Release();
    container->Release();
}

TEST_F(ActiveXTest, SiteAnswersUnexpectedOnceItsControlLetGo) {
    Open(ControlAttributes(kTestWindowless));
    IOleInPlaceSiteWindowless* site = host->Site();
    // The extra reference keeps the site alive after ReleaseControl, so its answers can be checked
    // afterwards.
    site->AddRef();
    host->ReleaseControl();
    HWND out = nullptr;
    EXPECT_EQ(site->GetWindow(&out), E_UNEXPECTED);
    EXPECT_EQ(site->GetCapture(), E_UNEXPECTED);
    HDC dc = nullptr;
    EXPECT_EQ(site->GetDC(nullptr, 0, &dc), E_UNEXPECTED);
    IEnumUnknown* items = nullptr;
    // The container interface is reached through CActiveXCtrl, the site's own class.
    EXPECT_EQ(static_cast<IOleContainer*>(static_cast<CActiveXCtrl*>(site))->EnumObjects(0, &items), E_UNEXPECTED);
    site->Release();
}

TEST(ActiveXModule, ModuleIsFreedWhenTheControlIsReleased) {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    // The module must not be loaded before the first control is created.
    ASSERT_EQ(GetModuleHandleW(kModule), nullptr);
    {
        std::wstring text = Layout(ControlAttributes(kTestWindowless));
        TestWindow window(text.c_str());
        ASSERT_TRUE(window.Open(300, 200));
        CActiveXUI* host = static_cast<CActiveXUI*>(window.Find(L"ax")->GetInterface(L"ActiveX"));
        ASSERT_TRUE(host->Site() && host->Site()->IsInPlaceActive());
        EXPECT_NE(GetModuleHandleW(kModule), nullptr);
        host->ReleaseControl();
        // Releasing the control unloads the module.
        EXPECT_EQ(GetModuleHandleW(kModule), nullptr);
        ASSERT_TRUE(host->SetCLSID(TEST_CONTROL_CLSID(kTestWindowless)));
        host->SetPos({10, 10, 110, 60});
        EXPECT_NE(GetModuleHandleW(kModule), nullptr) << "a new class loads it again";
    }
    // Destroying the window at the end of the scope releases the second object and unloads the
    // module again.
    EXPECT_EQ(GetModuleHandleW(kModule), nullptr);
    OleUninitialize();
}

}  // namespace
