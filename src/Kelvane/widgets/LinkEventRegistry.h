#pragma once
// Routes clicks on links in marked-up text ("[link=kind@target]...[/link]") to the listeners of the
// link's kind. Listeners are made once at start-up and outlive the registry's use; it does not own them.

#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/text/Markup.h"

namespace Kelvane {

class LinkEventListener
{
  public:
    virtual ~LinkEventListener() = default;
    // `target` is everything after the link text's first '@'.
    virtual void onLink(const std::string& target) = 0;
};

} // namespace Kelvane

class LinkEventRegistry
{
  public:
    static LinkEventRegistry& instance();

    // The same listener may be added twice and is then called twice.
    void addListener(const std::string& kind, Kelvane::LinkEventListener* listener);
    // Calls every listener of the text's kind, in registration order, with everything after the first
    // '@': addresses such as "https://user@host/" or "mailto:a@b" arrive whole. A kind nobody listens
    // to, or a text without '@', does nothing.
    void dispatch(const std::string& linkText) const;
    // A click at `point` (interface coordinates) on one of the links a font recorded while drawing
    // dispatches that link; true when one was hit.
    bool dispatchClicked(const std::vector<Kelvane::TextLink>& links, glm::vec2 point) const;

  private:
    std::map<std::string, std::vector<Kelvane::LinkEventListener*>> listeners;
};
