// The tree and list benchmark's program (scripts/bench-tree.sh; not a test).
//
//   bench_tree [ROWS]
//       builds ROWS (10000) list rows and ROWS tree nodes in real windows and
//       paints them; then, on each tree, shows every row's check box and
//       collapses and expands every parent. One line per step: the
//       milliseconds of the step itself, of the paint after it
//       (layout included), their sum, and how much the process's committed
//       memory has grown since the window's tree was started.
//
// Each tree has a fresh window of its own. From markup, the rows are built
// while the window is created (as the programs build theirs) and painted
// once shown; by code, the nodes are added to an empty tree already shown.
// The tree comes in two shapes: ROWS / 100 parents of 99 children, and one
// parent of ROWS - 1 children; every parent is expanded, so all rows take
// part in the layout as the list's do.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "layout_builder.h"
#include "list_ui.h"
#include "paint_manager.h"
#include "tree_node_ui.h"
#include "tree_view_ui.h"
#include "window_wnd.h"

namespace {

using SkinUI::CControlUI;
using SkinUI::CTreeNodeUI;
using SkinUI::CTreeViewUI;

double NowMs() {
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

double PrivateMb() {
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    return double(memory.PagefileUsage) / (1024.0 * 1024.0);
}

// A window whose tree comes from layout text while it is created.
class BenchWindow : public SkinUI::CWindowWnd {
public:
    explicit BenchWindow(std::wstring text) : layout_(std::move(text)) {}
    const wchar_t* GetWindowClassName() const override { return L"BenchTreeWindow"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CREATE) {
            pm.Init(m_hWnd);
            SkinUI::CLayoutBuilder builder;
            CControlUI* root = builder.CreateFromXml(layout_.c_str(), nullptr, nullptr, &pm, nullptr);
            if (root) pm.AttachRoot(root);
            return 0;
        }
        LRESULT result = 0;
        if (pm.HandleWindowMessage(message, wParam, lParam, result)) return result;
        return SkinUI::CWindowWnd::HandleMessage(message, wParam, lParam);
    }
    // Shows the window when hidden and waits for its paint (layout included).
    void Repaint() {
        if (!IsWindowVisible(m_hWnd)) ::ShowWindow(m_hWnd, SW_SHOWNA);
        UpdateWindow(m_hWnd);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    HWND Hwnd() const { return m_hWnd; }
    SkinUI::CWindowManagerUI pm;

private:
    std::wstring layout_;
};

std::wstring Window(const std::wstring& body) {
    return L"<Window size=\"400,600\"><VerticalLayout>" + body + L"</VerticalLayout></Window>";
}

std::wstring ListMarkup(int rows) {
    std::wstring text = L"<List name=\"view\" vscrollbar=\"true\">";
    for (int i = 0; i < rows; ++i) text += L"<ListLabelElement text=\"row " + std::to_wstring(i) + L"\"/>";
    return Window(text + L"</List>");
}

std::wstring TreeMarkup(int parents, int children) {
    std::wstring text = L"<TreeView name=\"view\" vscrollbar=\"true\">";
    for (int p = 0; p < parents; ++p) {
        text += L"<TreeNode text=\"node " + std::to_wstring(p) + L"\" defaultexpand=\"true\">";
        for (int c = 0; c < children; ++c) text += L"<TreeNode text=\"leaf " + std::to_wstring(c) + L"\"/>";
        text += L"</TreeNode>";
    }
    return Window(text + L"</TreeView>");
}

struct Figures {
    double build = 0, paint = 0, mb = 0;
};

void Print(const char* name, const Figures& f) {
    std::printf("%-34s step %8.1f ms  paint %8.1f ms  total %8.1f ms  memory %6.1f MB\n", name, f.build, f.paint,
                f.build + f.paint, f.mb);
    std::fflush(stdout);
}

CTreeViewUI* TreeOf(BenchWindow& window) {
    return static_cast<CTreeViewUI*>(window.pm.FindControl(L"view")->GetInterface(L"TreeView"));
}

// Times a step and the paint after it; memory is counted from baseMb.
void Step(const char* name, BenchWindow& window, const std::function<void()>& step, double baseMb) {
    Figures f;
    double start = NowMs();
    step();
    f.build = NowMs() - start;
    start = NowMs();
    window.Repaint();
    f.paint = NowMs() - start;
    f.mb = PrivateMb() - baseMb;
    Print(name, f);
}

struct Change {
    const char* name;
    std::function<void(BenchWindow&)> run;
};

// Builds from markup and paints, then runs each change and paints again.
void FromMarkup(const char* name, const std::wstring& layout, const std::vector<Change>& changes = {}) {
    BenchWindow window(layout);
    const double mb = PrivateMb();
    Step(name, window, [&] { window.Create(nullptr, L"bench", WS_POPUP, 0, 20, 20, 400, 600); }, mb);
    for (const Change& change : changes) Step(change.name, window, [&] { change.run(window); }, mb);
    DestroyWindow(window.Hwnd());
}

// Adds the nodes by code to an empty tree view already shown, then paints.
void ByCode(const char* name, int parents, int children) {
    BenchWindow window(Window(L"<TreeView name=\"view\" vscrollbar=\"true\"/>"));
    window.Create(nullptr, L"bench", WS_POPUP, 0, 20, 20, 400, 600);
    window.Repaint();
    CTreeViewUI* view = TreeOf(window);
    auto build = [&] {
        for (int p = 0; p < parents; ++p) {
            CTreeNodeUI* parent = new CTreeNodeUI;
            parent->SetAttribute(L"text", (L"node " + std::to_wstring(p)).c_str());
            parent->GetFolderButton()->SetSelected(true);
            view->Add(parent);
            for (int c = 0; c < children; ++c) {
                CTreeNodeUI* child = new CTreeNodeUI;
                child->SetAttribute(L"text", (L"leaf " + std::to_wstring(c)).c_str());
                parent->AddChildNode(child);
            }
        }
    };
    Step(name, window, build, PrivateMb());
    DestroyWindow(window.Hwnd());
}

// Collapses (or expands) every parent through its folder button, as clicks do.
void FoldAll(BenchWindow& window, bool expand) {
    CTreeViewUI* view = TreeOf(window);
    for (int i = 0; i < view->GetCount(); ++i) {
        CTreeNodeUI* node = CTreeNodeUI::AsTreeNode(view->GetItemAt(i));
        if (node && node->IsHasChild()) node->GetFolderButton()->SetSelected(expand);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int rows = argc > 1 ? _wtoi(argv[1]) : 10000;
    if (rows < 100) return 2;
    SkinUI::CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
    const int parents = rows / 100;
    std::printf("rows: %d (tree shapes %dx%d and 1x%d)\n", rows, parents, 99, rows - 1);
    FromMarkup("list, markup", ListMarkup(rows));
    const std::vector<Change> changes = {
        {"  SetVisibleCheckBtn(true)", [](BenchWindow& w) { TreeOf(w)->SetVisibleCheckBtn(true); }},
        {"  collapse every parent", [](BenchWindow& w) { FoldAll(w, false); }},
        {"  expand every parent", [](BenchWindow& w) { FoldAll(w, true); }},
    };
    FromMarkup("tree, parents of 99, markup", TreeMarkup(parents, 99), changes);
    FromMarkup("tree, one parent, markup", TreeMarkup(1, rows - 1), changes);
    ByCode("tree, parents of 99, by code", parents, 99);
    ByCode("tree, one parent, by code", 1, rows - 1);
    return 0;
}
