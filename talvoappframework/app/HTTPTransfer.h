#pragma once
#include <string>

namespace Talvo {

/// A transfer record without transfer operations: the crash report keeps one,
/// and nothing is ever sent over the network.
class HTTPTransfer {
public:
    HTTPTransfer();
    /// Aborts, then waits while the record is busy, which nothing makes it.
    ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    void Abort();

    int         mTransferId;
    std::string mSpecifiedURL;
    std::string mURL;
    std::string mProto;
    std::string mHost;
    std::string mPath;
    std::string mSendStr;
    std::string mContent;
    std::string mResult;
    bool        mBusy = false;
    bool        mAborted = false;
    bool        mThreadRunning = false;
};

/// The next record's id; starts at 1.
extern int gCurTransferId;

} // namespace Talvo
