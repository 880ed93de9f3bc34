#pragma once
#include "talvoappframework/platform/EventSource.h"

#include <SDL2/SDL.h>  // tests build SDL events; no SDL function is called
#include <deque>

namespace TalvoTest {

/// Hands out the events a test pushed, in order.
class FakeEventSource : public Talvo::EventSource {
public:
    bool PollEvent(SDL_Event* event) override;
    void Push(const SDL_Event& event) { mEvents.push_back(event); }
    size_t Pending() const { return mEvents.size(); }

    // Builders for the events tests feed most; windowId picks the window.
    void PushWindowEvent(uint32_t windowId, SDL_WindowEventID kind, int32_t data1 = 0, int32_t data2 = 0);
    void PushKey(uint32_t windowId, SDL_Scancode scancode, SDL_Keycode keycode, bool down, bool repeat = false);
    /// Typed text as the host reports it after a key press: UTF-8, cut to SDL's 32 bytes.
    void PushText(uint32_t windowId, const char* utf8);
    void PushButton(uint32_t windowId, uint8_t button, bool down, int x, int y, uint8_t clicks = 1);
    void PushMotion(uint32_t windowId, int x, int y, int dx, int dy);
    void PushWheel(uint32_t windowId, int notches, int x, int y);
    void PushQuit();

private:
    std::deque<SDL_Event> mEvents;
};

} // namespace TalvoTest
