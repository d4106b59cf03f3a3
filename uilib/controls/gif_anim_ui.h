#pragma once
// Plays a multi-frame image (an animated GIF) in its rectangle, one frame
// per timer tick, decoded and drawn by GDI+. Images without frame delays or
// with a single frame are shown still.
#include "control_ui.h"

namespace Gdiplus {
class Image;
}

namespace SkinUI {

class CGifAnimUI : public CControlUI {
public:
    enum { kTimerId = 100 };

    CGifAnimUI();
    ~CGifAnimUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetVisible(bool visible = true) override;
    void DoInit() override;
    void DoEvent(UIEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void DoPaint(HDC hdc, const RECT& paint) override;

    void StartAnimation();
    void StopAnimation();
    void SetImageName(const wchar_t* name);
    const UiString& GetImageName() const { return m_sImageName; }
    void SetAutoPlay(bool on) { m_bAutoPlay = on; }
    bool IsAutoPlay() const { return m_bAutoPlay; }
    void SetAutoSize(bool on) { m_bAutoSize = on; }
    bool IsAutoSize() const { return m_bAutoSize; }

    bool IsPlaying() const { return m_bPlaying; }
    bool HasImage() const { return m_pImage != nullptr; }
    UINT GetFrameCount() const { return m_nFrameCount; }
    UINT GetCurrentFrame() const { return m_nFramePosition; }

private:
    void PrepareAnimation();
    void LoadAnimation();
    void DropImage();
    // Timer period of the current frame in milliseconds.
    UINT FrameDelay() const;
    // Animated: more than one frame and a delay for them.
    bool IsAnimated() const;

    Gdiplus::Image* m_pImage = nullptr;
    UINT m_nFrameCount = 0;
    UINT m_nFramePosition = 0;
    UINT* m_pDelays = nullptr;
    UINT m_nDelayCount = 0;
    UiString m_sImageName;
    bool m_bAutoPlay = true;
    bool m_bAutoSize = false;
    bool m_bPlaying = false;
};

}  // namespace SkinUI
