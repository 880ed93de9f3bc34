/*
 * Queues hand-built SDL events and gives them back first in, first out. Each builder fills one
 * event and passes it to Push, so built events and those pushed directly share a single order.
 * Builders start from a zeroed event, which leaves the fields they do not set, such as the
 * timestamp and key modifiers, at 0.
 */
#include "tests/support/FakeEventSource.h"

#include <cstring>

namespace TalvoTest {

// Returns false on an empty queue and leaves *event as it was; otherwise the event is copied out
// before it is removed.
bool FakeEventSource::PollEvent(SDL_Event* event)
{
    if (mEvents.empty())
        return false;
    *event = mEvents.front();
    mEvents.pop_front();
    return true;
}

void FakeEventSource::PushWindowEvent(uint32_t windowId, SDL_WindowEventID kind, int32_t data1, int32_t data2)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = static_cast<uint8_t>(kind);
    e.window.data1 = data1;
    e.window.data2 = data2;
    Push(e);
}

void FakeEventSource::PushKey(uint32_t windowId, SDL_Scancode scancode, SDL_Keycode keycode, bool down,
                              bool repeat)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId;
    // The state field repeats what the event type says, so code reading either one sees the same
    // press or release.
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = keycode;
    Push(e);
}

void FakeEventSource::PushText(uint32_t windowId, const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = windowId;
    // Copies at most 31 bytes; the zeroed event supplies the terminator when the text fills the
    // field. The limit counts bytes, not characters.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    Push(e);
}

void FakeEventSource::PushButton(uint32_t windowId, uint8_t button, bool down, int x, int y, uint8_t clicks)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    Push(e);
}

void FakeEventSource::PushMotion(uint32_t windowId, int x, int y, int dx, int dy)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId;
    e.motion.x = x;
    e.motion.y = y;
    // The relative motion is taken as given, not worked out from earlier positions, so a test must
    // keep the two consistent itself.
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    Push(e);
}

void FakeEventSource::PushWheel(uint32_t windowId, int notches, int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = windowId;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    Push(e);
}

void FakeEventSource::PushQuit()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
}

} // namespace TalvoTest
