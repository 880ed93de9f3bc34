#pragma once

namespace Talvo {

class Clock;
class EventSource;
class MessageBoxHost;
class Sleeper;

/// The seam between the framework and the host: the SDL implementations are
/// in place from the start; tests replace them with fakes.
class HostServices {
public:
    static Clock&          GetClock();
    static Sleeper&        GetSleeper();
    static EventSource&    GetEventSource();
    static MessageBoxHost& GetMessageBoxHost();

    /// Each setter takes a borrowed object that must outlive its use;
    /// null puts the SDL implementation back.
    static void SetClock(Clock* clock);
    static void SetSleeper(Sleeper* sleeper);
    static void SetEventSource(EventSource* source);
    static void SetMessageBoxHost(MessageBoxHost* host);
};

} // namespace Talvo
