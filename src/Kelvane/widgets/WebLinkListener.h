#pragma once
// Opens the target of a "webLink" in the user's browser, but only an http:// or https:// address:
// link mark-up can come from mods and names, and must not reach files or other protocol handlers.

#include "Kelvane/widgets/LinkEventRegistry.h"

#include <functional>
#include <string>

class WebLinkListener : public Kelvane::LinkEventListener
{
  public:
    using Opener = std::function<void(const std::string&)>;

    // Opens with SDL_OpenURL unless another opener is given.
    explicit WebLinkListener(Opener opener = {});

    // Any other address is logged to "errors.log" and not opened.
    void onLink(const std::string& target) override;

  private:
    Opener open;
};
