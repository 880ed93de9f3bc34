#pragma once
#include "talvoappframework/platform/MessageBoxHost.h"

namespace Talvo {

/// SDL's modal message box. Without a usable box (no X server, no helper)
/// it reports 0 and writes the box to standard error so the text is not lost.
class SdlMessageBoxHost : public MessageBoxHost {
public:
    int Show(const MessageBoxRequest& request) override;
};

} // namespace Talvo
