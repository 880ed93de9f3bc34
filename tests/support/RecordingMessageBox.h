#pragma once
#include "talvoappframework/platform/MessageBoxHost.h"

#include <vector>

namespace TalvoTest {

/// Records every box and answers at once with mAnswer (1 by default).
class RecordingMessageBox : public Talvo::MessageBoxHost {
public:
    int Show(const Talvo::MessageBoxRequest& request) override
    {
        mShown.push_back(request);
        return mAnswer;
    }

    std::vector<Talvo::MessageBoxRequest> mShown;
    int mAnswer = 1;
};

} // namespace TalvoTest
