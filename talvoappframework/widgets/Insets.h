#pragma once

namespace Talvo {

/// Margins in pixels, here the ones that shrink a widget's mouse area.
class Insets {
public:
    Insets() = default;
    Insets(int left, int top, int right, int bottom) : mLeft(left), mTop(top), mRight(right), mBottom(bottom) {}

    int mLeft = 0;
    int mTop = 0;
    int mRight = 0;
    int mBottom = 0;
};

} // namespace Talvo
