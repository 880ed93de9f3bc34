/*
 * Keeps one replaceable pointer per host service; a getter returns the object set there, or a
 * shared SDL default while the pointer is null.
 */
#include "talvoappframework/platform/HostServices.h"

#include "talvoappframework/platform/SdlClock.h"
#include "talvoappframework/platform/SdlEventSource.h"
#include "talvoappframework/platform/SdlMessageBoxHost.h"
#include "talvoappframework/platform/SdlSleeper.h"

#include <atomic>

namespace Talvo {

namespace {

// Atomic because the loading thread reads the clock and the sleeper.
std::atomic<Clock*>          gClock{nullptr};
std::atomic<Sleeper*>        gSleeper{nullptr};
std::atomic<EventSource*>    gEventSource{nullptr};
std::atomic<MessageBoxHost*> gMessageBoxHost{nullptr};

template <typename Interface, typename Default>
Interface& Current(const std::atomic<Interface*>& slot)
{
    // Each pair of types has its own default, built once on the first call, even when a
    // replacement is set.
    static Default fallback;
    // Loaded once, so the null test and the dereference see the same pointer if a setter runs in
    // between.
    Interface* current = slot.load();
    return current != nullptr ? *current : fallback;
}

} // namespace

Clock& HostServices::GetClock() { return Current<Clock, SdlClock>(gClock); }
Sleeper& HostServices::GetSleeper() { return Current<Sleeper, SdlSleeper>(gSleeper); }
EventSource& HostServices::GetEventSource() { return Current<EventSource, SdlEventSource>(gEventSource); }
MessageBoxHost& HostServices::GetMessageBoxHost()
{
    return Current<MessageBoxHost, SdlMessageBoxHost>(gMessageBoxHost);
}

// Storing affects later getter calls only; a reference already handed out still names the previous
// object.
void HostServices::SetClock(Clock* clock) { gClock.store(clock); }
void HostServices::SetSleeper(Sleeper* sleeper) { gSleeper.store(sleeper); }
void HostServices::SetEventSource(EventSource* source) { gEventSource.store(source); }
void HostServices::SetMessageBoxHost(MessageBoxHost* host) { gMessageBoxHost.store(host); }

} // namespace Talvo
