/*
 * Loads the skin image named by bkimage into a GDI+ image on first init or paint, and reads its
 * frame count and per-frame delays. It then steps through the frames with a control timer that is
 * re-armed on each tick with the next frame's delay. Each paint selects the current frame and
 * draws it stretched to the control's rectangle. Changing the image name stops playback and drops
 * the decoded image, so the next paint reloads it.
 */
#include "gif_anim_ui.h"
#include "paint_manager.h"
#include "render_kit.h"
#include <objidl.h>
#include <gdiplus.h>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace SkinUI {

CGifAnimUI::CGifAnimUI() {}

CGifAnimUI::~CGifAnimUI() {
    // The timer is stopped before the frames are freed, so no later tick advances over a dropped
    // image.
    if (m_pManager) m_pManager->StopControlTimer(this, kTimerId);
    DropImage();
}

const wchar_t* CGifAnimUI::GetClass() const { return L"GifAnimUI"; }

void* CGifAnimUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"GifAnim") == 0) return static_cast<CGifAnimUI*>(this);
    return CControlUI::GetInterface(name);
}

void CGifAnimUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    if (visible) StartAnimation();
    else StopAnimation();
}

void CGifAnimUI::DoInit() { PrepareAnimation(); }

void CGifAnimUI::DropImage() {
    // Every frame field is reset along with the image, so IsAnimated stays false until
    // PrepareAnimation runs again.
    delete m_pImage;
    m_pImage = nullptr;
    free(m_pDelays);
    m_pDelays = nullptr;
    m_nDelayCount = 0;
    m_nFrameCount = 0;
    m_nFramePosition = 0;
}

void CGifAnimUI::LoadAnimation() {
    unsigned char* bytes = nullptr;
    DWORD size = 0;
    if (!LoadSkinBytes(m_sImageName, nullptr, &bytes, &size)) return;
    // CreateStreamOnHGlobal needs an HGLOBAL, so the bytes are copied into one; with TRUE the
    // stream frees the block on its final release.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
    if (!block) {
        free(bytes);
        return;
    }
    memcpy(reinterpret_cast<void*>(block), bytes, size);
    free(bytes);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
        // The stream was not created, so it never took the block and it is freed here.
        GlobalFree(block);
        return;
    }
    Gdiplus::Image* image = Gdiplus::Image::FromStream(stream, FALSE);
    // GDI+ keeps its own reference to the stream for as long as it needs it.
    stream->Release();
    // A failed decode leaves m_pImage null, so later PrepareAnimation and DoPaint calls try
    // loading again.
    if (!image || image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        return;
    }
    m_pImage = image;
}

void CGifAnimUI::PrepareAnimation() {
    if (!m_pImage) LoadAnimation();
    if (!m_pImage) return;
    m_nFrameCount = 0;
    UINT dimensions = m_pImage->GetFrameDimensionsCount();
    if (dimensions > 0) {
        GUID* ids = new GUID[dimensions];
        // Only the first frame dimension is counted; if listing fails the count stays 0 and the
        // image is shown still.
        if (m_pImage->GetFrameDimensionsList(ids, dimensions) == Gdiplus::Ok) m_nFrameCount = m_pImage->GetFrameCount(&ids[0]);
        delete[] ids;
    }
    free(m_pDelays);
    m_pDelays = nullptr;
    m_nDelayCount = 0;
    // PNG, BMP and JPEG images have no delay property: they stay still.
    UINT propertySize = m_pImage->GetPropertyItemSize(PropertyTagFrameDelay);
    if (propertySize >= sizeof(Gdiplus::PropertyItem)) {
        Gdiplus::PropertyItem* item = static_cast<Gdiplus::PropertyItem*>(malloc(propertySize));
        if (item && m_pImage->GetPropertyItem(PropertyTagFrameDelay, propertySize, item) == Gdiplus::Ok && item->value) {
            // Only as many delays as the property really holds.
            UINT count = item->length / sizeof(UINT);
            // room is how many UINTs fit after the header, e.g. a buffer 40 bytes past the header
            // gives room 10, and a length of 48 bytes (count 12) is cut to 10.
            const UINT room = UINT((propertySize - sizeof(Gdiplus::PropertyItem)) / sizeof(UINT));
            if (count > room) count = room;
            if (count > 0) {
                m_pDelays = static_cast<UINT*>(malloc(count * sizeof(UINT)));
                if (m_pDelays) {
                    memcpy(m_pDelays, item->value, count * sizeof(UINT));
                    m_nDelayCount = count;
                }
            }
        }
        free(item);
    }
    // Auto size fixes the control to the image's pixel size.
    if (m_bAutoSize) {
        SetFixedWidth(int(m_pImage->GetWidth()));
        SetFixedHeight(int(m_pImage->GetHeight()));
    }
    if (m_bAutoPlay) StartAnimation();
}

bool CGifAnimUI::IsAnimated() const { return m_pImage && m_nFrameCount > 1 && m_nDelayCount > 0; }

UINT CGifAnimUI::FrameDelay() const {
    UINT delay = m_nFramePosition < m_nDelayCount ? m_pDelays[m_nFramePosition] : 0;
    // Delays are in hundredths of a second, so 5 becomes 50 ms; a missing or zero delay falls back
    // to 100 ms.
    return delay == 0 ? 100 : delay * 10;
}

void CGifAnimUI::StartAnimation() {
    // m_bPlaying keeps a second timer from starting; without a manager there is no timer to use.
    if (m_bPlaying || !IsAnimated() || !m_pManager) return;
    if (!m_pManager->StartControlTimer(this, kTimerId, FrameDelay())) return;
    m_bPlaying = true;
}

void CGifAnimUI::StopAnimation() {
    if (!m_bPlaying) return;
    if (m_pManager) m_pManager->StopControlTimer(this, kTimerId);
    // Rewinding and invalidating leaves the first frame showing after playback stops.
    m_nFramePosition = 0;
    Invalidate();
    m_bPlaying = false;
}

void CGifAnimUI::DoEvent(UIEvent& event) {
    if (event.type != EventTimer || event.wParam != kTimerId) return;
    if (!m_pManager || !IsAnimated()) return;
    // Restarting the timer on each tick gives each frame its own period, e.g. delays 10 then 20
    // give ticks of 100 ms then 200 ms.
    m_pManager->StopControlTimer(this, kTimerId);
    Invalidate();
    // Wraps to frame 0 after the last; IsAnimated has ensured more than one frame, so the modulo
    // is never by zero.
    m_nFramePosition = (m_nFramePosition + 1) % m_nFrameCount;
    // If re-arming fails, playback is marked stopped so a later StartAnimation can try again.
    if (!m_pManager->StartControlTimer(this, kTimerId, FrameDelay())) m_bPlaying = false;
}

void CGifAnimUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"bkimage") == 0) SetImageName(value);
    else if (wcscmp(name, L"autoplay") == 0) SetAutoPlay(ParseBoolValue(value));
    else if (wcscmp(name, L"autosize") == 0) SetAutoSize(ParseBoolValue(value));
    else CControlUI::SetAttribute(name, value);
}

void CGifAnimUI::SetImageName(const wchar_t* name) {
    // An unchanged name does nothing, so setting the same attribute again keeps the playing image.
    if (!name || m_sImageName == name) return;
    m_sImageName = name;
    StopAnimation();
    DropImage();
    Invalidate();
}

void CGifAnimUI::DoPaint(HDC hdc, const RECT& paint) {
    if (!IntersectRect(&m_rcPaint, &paint, &m_rcItem)) return;
    // Lazy loading covers a control painted before DoInit or after SetImageName dropped the image.
    if (!m_pImage) PrepareAnimation();
    if (!m_pImage) return;
    // The frame of this tick is selected before it is drawn.
    if (m_nFrameCount > 1) {
        GUID time = Gdiplus::FrameDimensionTime;
        m_pImage->SelectActiveFrame(&time, m_nFramePosition);
    }
    Gdiplus::Graphics graphics(hdc);
    graphics.DrawImage(m_pImage, INT(m_rcItem.left), INT(m_rcItem.top), INT(m_rcItem.GetWidth()),
                       INT(m_rcItem.GetHeight()));
}

}  // namespace SkinUI
