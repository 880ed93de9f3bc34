#pragma once

namespace Talvo {

/// The aim. So far only its on/off state, which the chains switch off when
/// one of them reaches the skull.
class CMagnet {
public:
    bool GetStatus() const { return mStatus; }
    void EnableMagnet() { mStatus = true; }
    void DisableMagnet() { mStatus = false; }

    bool mStatus = true;
};

} // namespace Talvo
