#pragma once
#include "talvoappframework/widgets/ButtonWidget.h"  // base class
#include "talvoappframework/core/TPoint.h"        // the position is passed by value
#include "talvoappframework/core/TRect.h"         // m_rcSource is held by value

#include <cstdint>

namespace Talvo {

/// A main-menu mode button: a rectangle of the shared button image, with an
/// overlay that fades in or out as the owner's mark says.
class CButton2 : public ButtonWidget {
public:
    /// source must lie inside IMAGE_BUTTON_NORMAL; it also gives the size.
    CButton2(int id, ButtonListener* listener, TPoint<double> position, TRect<int>& source);
    ~CButton2() override;

    void Draw(Graphics* g) override;
    // Lit under the mouse: drawn again when it comes and goes.
    void MouseEnter() override;
    void MouseLeave() override;
    void UpdateF(float ticks) override;
    void AddedToManager(WidgetManager* manager) override;

    int16_t    m_nOverlayMark = 0;  // 0 fades out, 1 or 2 fades in, else frozen
    float      m_fOverlay = 1.0f;   // overlay level 0..1
    bool       m_bOverlayMirror = false;
    TRect<int> m_rcSource;
};

} // namespace Talvo
