/*
 * Reads text through a replaceable source, and falls back to SDL's clipboard while that source is
 * empty.
 */
#include "Kelvane/input/Clipboard.h"

#include <SDL2/SDL.h>

namespace Kelvane {

namespace {

std::optional<std::string> sdlClipboard()
{
    if (!SDL_HasClipboardText())
        return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text)
        return std::nullopt;
    // The text is SDL's allocation: copy it first, then give it back with SDL_free.
    std::string copy(text);
    SDL_free(text);
    return copy;
}

ClipboardSource& source()
{
    static ClipboardSource current;
    return current;
}

} // namespace

std::optional<std::string> clipboardText()
{
    return source() ? source()() : sdlClipboard();
}

void setClipboardSource(ClipboardSource replacement)
{
    source() = std::move(replacement);
}

} // namespace Kelvane
