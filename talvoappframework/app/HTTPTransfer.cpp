#include "talvoappframework/app/HTTPTransfer.h"

#include "talvoappframework/platform/DesktopApi.h"

namespace Talvo {

int gCurTransferId = 1;

HTTPTransfer::HTTPTransfer() : mTransferId(gCurTransferId++) {}

HTTPTransfer::~HTTPTransfer()
{
    Abort();
    while (mBusy)
        Sleep(20);
}

void HTTPTransfer::Abort()
{
    mAborted = true;
    mBusy = false;  // nothing runs that could still be busy
}

} // namespace Talvo
