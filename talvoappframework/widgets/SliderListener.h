#pragma once

namespace Talvo {

/// Callbacks of sliders; values run from 0 to 1; nothing happens unless overridden.
class SliderListener {
public:
    virtual ~SliderListener() = default;

    virtual void SliderVal(int /*id*/, double /*value*/) {}
};

} // namespace Talvo
