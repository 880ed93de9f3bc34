/*
 * Installs the fakes on construction and removes them on destruction.
 */
#include "tests/support/ScopedHostFakes.h"

#include "talvoappframework/platform/EventShell.h"
#include "talvoappframework/platform/HostServices.h"

namespace TalvoTest {

ScopedHostFakes::ScopedHostFakes()
{
    Talvo::EventShell::Get().Reset();
    Talvo::HostServices::SetClock(&mClock);
    Talvo::HostServices::SetSleeper(&mSleeper);
    Talvo::HostServices::SetEventSource(&mEvents);
    Talvo::HostServices::SetMessageBoxHost(&mBox);
}

// This body runs before the members are destroyed, so the host services drop their pointers to the
// fakes while those still exist.
ScopedHostFakes::~ScopedHostFakes()
{
    Talvo::EventShell::Get().Reset();
    Talvo::HostServices::SetClock(nullptr);
    Talvo::HostServices::SetSleeper(nullptr);
    Talvo::HostServices::SetEventSource(nullptr);
    Talvo::HostServices::SetMessageBoxHost(nullptr);
}

} // namespace TalvoTest
