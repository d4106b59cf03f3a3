#pragma once
// A label showing a date; while it has the focus a native date picker over
// it edits the date, which becomes the text when the picker closes.
#include "label_ui.h"
#include "window_wnd.h"

namespace SkinUI {

class CDateTimeUI;

class CDateTimeWnd : public CWindowWnd {
public:
    void Init(CDateTimeUI* owner);
    // The owner is going away: the window must not reach it any more.
    void DetachOwner() { m_pOwner = nullptr; }

    const wchar_t* GetWindowClassName() const override;
    const wchar_t* GetBaseWindowClass() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

private:
    // The picker's drop-down calendar while it is open, else null.
    HWND MonthCalendar() const;
    // Takes the picked date (unless cleared or cancelled) and closes.
    void CloseTakingTheDate();

    CDateTimeUI* m_pOwner = nullptr;
    HBRUSH m_hBkBrush = nullptr;
    bool m_bInit = false;
};

class CDateTimeUI : public CLabelUI {
    friend class CDateTimeWnd;

public:
    enum UpdateMode { UpdateNone = 0, UpdateTake = 1, UpdateClear = 2, UpdateCancel = 3 };

    CDateTimeUI();
    ~CDateTimeUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void DoEvent(UIEvent& event) override;

    const SYSTEMTIME& GetTime() const { return m_sysTime; }
    void SetTime(const SYSTEMTIME& time) { m_sysTime = time; }
    void UpdateText();
    // The open picker, null while closed.
    CDateTimeWnd* GetPicker() const { return m_pWindow; }

private:
    void OpenPicker();

    SYSTEMTIME m_sysTime = {};
    int m_nUpdateMode = UpdateNone;
    CDateTimeWnd* m_pWindow = nullptr;
};

}  // namespace SkinUI
