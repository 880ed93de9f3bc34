#pragma once
#include "talvoappframework/sound/bass/BassChannel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct openmpt_module;

namespace Talvo {

/// One tracker module (MOD, XM, S3M or IT), rendered while it plays at the
/// output rate. Positions are an order in the low 16 bits and a row in the
/// next 16; the length is the number of orders.
class BassMusic : public BassChannel {
public:
    /// `length` bytes of the file from `offset` (0: to its end). Null when
    /// they are not a whole module of one of the four formats.
    static std::unique_ptr<BassMusic> Open(const std::string& path, uint64_t offset, uint64_t length,
                                           uint32_t flags, int outputRate);
    ~BassMusic() override;
    BassMusic(const BassMusic&) = delete;
    BassMusic& operator=(const BassMusic&) = delete;

    bool     IsMusic() const override { return true; }
    void     Play(bool restart) override;
    void     SetFlags(uint32_t flags) override;
    /// The frequency is kept for GetAttributes only: a module always renders
    /// at its own speed.
    void     SetAttributes(int32_t frequency, int32_t volume, int32_t pan) override;
    void     GetAttributes(uint32_t* frequency, uint32_t* volume, int32_t* pan) const override;
    bool     SetPosition(uint64_t position) override;
    uint64_t GetPosition() const override;
    uint64_t GetLength() const override;
    void     MixInto(int32_t* mix, int frames, int globalVolume) override;

    /// 0..100, 50 plays the module at its own level; larger values are clamped.
    void     SetAmplify(uint32_t amplify);
    uint32_t GetAmplify() const { return mAmplify; }

private:
    static constexpr uint64_t kMaxFileBytes = 64ull << 20;  // far above any module a game ships

    BassMusic() = default;

    openmpt_module*    mModule = nullptr;
    int                mOutputRate = 44100;
    bool               mEnded = false;
    int32_t            mVolume = 100;
    int32_t            mPan = 0;
    int32_t            mFrequency = 0;  // 0 = the output rate
    uint32_t           mAmplify = 50;
    std::vector<float> mRendered;
};

} // namespace Talvo
