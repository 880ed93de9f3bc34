#include "talvoappframework/platform/SdlMessageBoxHost.h"

#include <SDL2/SDL.h>
#include <cstdio>

namespace Talvo {

namespace {

uint32_t FlagsForKind(AlertKind kind)
{
    switch (kind) {
    case AlertKind::Stop:    return SDL_MESSAGEBOX_ERROR;
    case AlertKind::Caution: return SDL_MESSAGEBOX_WARNING;
    case AlertKind::Note:
    case AlertKind::Plain:   break;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

} // namespace

int SdlMessageBoxHost::Show(const MessageBoxRequest& request)
{
    std::vector<SDL_MessageBoxButtonData> buttons;
    const int count = static_cast<int>(request.mButtons.size());
    for (int i = 0; i < count; ++i) {
        SDL_MessageBoxButtonData button{};
        button.buttonid = i + 1;
        button.text = request.mButtons[i].c_str();
        if (i == 0)
            button.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // Escape answers with the cancel button, or with the only button.
        if (i == count - 1)
            button.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(button);
    }

    SDL_MessageBoxData data{};
    data.flags = FlagsForKind(request.mKind);
    data.title = request.mCaption.c_str();
    data.message = request.mText.c_str();
    data.numbuttons = count;
    data.buttons = buttons.data();
    // A box of no window may open behind a full-screen one, where the
    // keyboard never reaches it.
    if (request.mOwnerWindowId != 0)
        data.window = SDL_GetWindowFromID(request.mOwnerWindowId);

    int hit = -1;
    if (SDL_ShowMessageBox(&data, &hit) != 0) {
        std::fprintf(stderr, "%s\n%s\n", request.mCaption.c_str(), request.mText.c_str());
        return 0;
    }
    // Closing the box without a button counts as its escape answer.
    if (hit < 1 || hit > count)
        hit = count;
    return hit;
}

} // namespace Talvo
