#pragma once
#include "game/controls/CFrameButton.h"  // base class

/// A framed button with a grey disabled look; m_nAlpha fades it whole.
/// The look only: owners that must refuse presses disable the widget too.
class CFrameButtonDisable : public CFrameButton {
public:
    CFrameButtonDisable(int id, Talvo::ButtonListener* listener, Talvo::TPoint<double> position,
                        std::string label, int tiles, bool disabled);
    ~CFrameButtonDisable() override;

    void Draw(Talvo::Graphics* g) override;

    bool m_bDisabled;
};
