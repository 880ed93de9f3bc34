#include "talvoappframework/sound/bass/BassMusic.h"

#include "talvoappframework/sound/bass/ModuleFile.h"
#include "talvoappframework/sound/bass/bass.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Talvo {

namespace {

/// The bytes [offset, offset + length) of the file, length 0 meaning to its
/// end; false when the file cannot be read, is larger than `limit`, or the
/// range does not lie inside it.
bool ReadRange(const std::string& path, uint64_t offset, uint64_t length, uint64_t limit, std::vector<uint8_t>* bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = size >= 0 && static_cast<uint64_t>(size) <= limit && offset <= static_cast<uint64_t>(size);
    if (ok) {
        const uint64_t available = static_cast<uint64_t>(size) - offset;
        const uint64_t count = length == 0 ? available : length;
        ok = count <= available && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
        if (ok) {
            bytes->resize(count);
            ok = count == 0 || std::fread(bytes->data(), 1, count, file) == count;
        }
    }
    std::fclose(file);
    return ok;
}

} // namespace

std::unique_ptr<BassMusic> BassMusic::Open(const std::string& path, uint64_t offset, uint64_t length,
                                           uint32_t flags, int outputRate)
{
    std::vector<uint8_t> bytes;
    if (!ReadRange(path, offset, length, kMaxFileBytes, &bytes))
        return nullptr;
    const ModuleFormat format = CheckModuleFile(bytes.data(), bytes.size());
    if (format == ModuleFormat::None)
        return nullptr;

    // "stop": a module that does not loop renders nothing after its end
    // until it is played again; seeks keep samples in step with the rows.
    const openmpt_module_initial_ctl controls[] = {
        {"play.at_end", "stop"}, {"seek.sync_samples", "1"}, {nullptr, nullptr}};
    std::unique_ptr<BassMusic> music(new BassMusic);
    music->mModule = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                                        openmpt_error_func_ignore, nullptr, nullptr, nullptr, controls);
    if (music->mModule == nullptr)
        return nullptr;
    // The decoder reads many more formats and guesses some of them from
    // loose data; only the format that was checked is taken, with something
    // to play.
    const char* type = openmpt_module_get_metadata(music->mModule, "type");
    const char* container = openmpt_module_get_metadata(music->mModule, "container");
    const bool same = type != nullptr && std::strcmp(type, ModuleFormatName(format)) == 0 &&
                      container != nullptr && container[0] == '\0';
    openmpt_free_string(type);
    openmpt_free_string(container);
    const double duration = openmpt_module_get_duration_seconds(music->mModule);
    if (!same || openmpt_module_get_num_orders(music->mModule) < 1 || !(duration > 0.0))
        return nullptr;
    music->mOutputRate = outputRate;
    music->SetFlags(flags);
    return music;
}

BassMusic::~BassMusic()
{
    if (mModule != nullptr)
        openmpt_module_destroy(mModule);
}

void BassMusic::Play(bool restart)
{
    if (restart || mEnded) {
        openmpt_module_set_position_seconds(mModule, 0.0);
        mEnded = false;
    }
    mState = State::Playing;
}

void BassMusic::SetFlags(uint32_t flags)
{
    openmpt_module_set_repeat_count(mModule, (flags & BASS_SAMPLE_LOOP) != 0 ? -1 : 0);
    openmpt_module_set_render_param(mModule, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH,
                                    (flags & BASS_MUSIC_RAMP) != 0 ? -1 : 0);  // -1: the decoder's own ramping
}

void BassMusic::SetAttributes(int32_t frequency, int32_t volume, int32_t pan)
{
    if (frequency >= 0)
        mFrequency = frequency;
    if (volume >= 0)
        mVolume = std::min(volume, 100);
    if (pan >= -100)
        mPan = std::min(pan, 100);
}

void BassMusic::GetAttributes(uint32_t* frequency, uint32_t* volume, int32_t* pan) const
{
    if (frequency != nullptr)
        *frequency = static_cast<uint32_t>(mFrequency >= 100 ? mFrequency : mOutputRate);
    if (volume != nullptr)
        *volume = static_cast<uint32_t>(mVolume);
    if (pan != nullptr)
        *pan = mPan;
}

bool BassMusic::SetPosition(uint64_t position)
{
    if (position > 0xFFFFFFFFull)
        return false;
    const int32_t order = static_cast<int32_t>(position & 0xFFFF);
    const int32_t row = static_cast<int32_t>(position >> 16);
    if (order >= openmpt_module_get_num_orders(mModule))
        return false;
    const int32_t pattern = openmpt_module_get_order_pattern(mModule, order);
    if (row >= openmpt_module_get_pattern_num_rows(mModule, pattern))
        return false;  // also an order that names no pattern
    openmpt_module_set_position_order_row(mModule, order, row);
    mEnded = false;
    return true;
}

uint64_t BassMusic::GetPosition() const
{
    const int32_t order = std::max(openmpt_module_get_current_order(mModule), 0);
    const int32_t row = std::max(openmpt_module_get_current_row(mModule), 0);
    return static_cast<uint64_t>(order & 0xFFFF) | static_cast<uint64_t>(row & 0xFFFF) << 16;
}

uint64_t BassMusic::GetLength() const
{
    return static_cast<uint64_t>(std::max(openmpt_module_get_num_orders(mModule), 0));
}

void BassMusic::SetAmplify(uint32_t amplify)
{
    mAmplify = std::min<uint32_t>(amplify, 100);
}

void BassMusic::MixInto(int32_t* mix, int frames, int globalVolume)
{
    if (mState != State::Playing || frames <= 0)
        return;
    mRendered.resize(static_cast<size_t>(frames) * 2);
    const size_t got = openmpt_module_read_interleaved_float_stereo(mModule, mOutputRate, static_cast<size_t>(frames),
                                                                    mRendered.data());
    // Amplification 50 is the decoder's own level; the float output leaves
    // room above full scale, which the mix clamps at the end.
    const float gain = 32767.0f * static_cast<float>(mVolume) * static_cast<float>(globalVolume) *
                       static_cast<float>(mAmplify) / (100.0f * 100.0f * 50.0f);
    const float leftGain = mPan > 0 ? gain * static_cast<float>(100 - mPan) / 100.0f : gain;
    const float rightGain = mPan < 0 ? gain * static_cast<float>(100 + mPan) / 100.0f : gain;
    constexpr float kLimit = 1 << 24;  // keeps the sum of every channel inside 32 bits
    for (size_t i = 0; i < got; ++i) {
        for (int side = 0; side < 2; ++side) {
            float value = mRendered[i * 2 + side] * (side == 0 ? leftGain : rightGain);
            if (!std::isfinite(value))
                value = 0.0f;
            mix[i * 2 + side] += static_cast<int32_t>(std::clamp(value, -kLimit, kLimit));
        }
    }
    if (got < static_cast<size_t>(frames)) {
        mEnded = true;
        mState = State::Stopped;
    }
}

} // namespace Talvo
