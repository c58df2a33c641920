/*
 * Hands a link target that passes isValidWebLink to the stored opener and logs a refused one
 * instead.
 */
#include "Kelvane/widgets/WebLinkListener.h"

#include "Kelvane/io/Files.h"
#include "Kelvane/text/Markup.h"

#include <SDL2/SDL.h>

#include <fmt/format.h>

WebLinkListener::WebLinkListener(Opener opener) : open(std::move(opener))
{
    // Calling an empty std::function throws, so onLink relies on an opener being set here.
    if (!open)
        open = [](const std::string& address) {
            if (SDL_OpenURL(address.c_str()) != 0)
                Kelvane::logError(fmt::format("Unable to open link {}: {}", address, SDL_GetError()));
        };
}

void WebLinkListener::onLink(const std::string& target)
{
    if (!Kelvane::isValidWebLink(target)) {
        Kelvane::logError(
            fmt::format("Unable to open link {}: only http and https addresses are opened", target));
        return;
    }
    open(target);
}
