#include "Kelvane/widgets/LinkEventRegistry.h"

LinkEventRegistry& LinkEventRegistry::instance()
{
    static LinkEventRegistry registry;
    return registry;
}

void LinkEventRegistry::addListener(const std::string& kind, Kelvane::LinkEventListener* listener)
{
    listeners[kind].push_back(listener);
}

void LinkEventRegistry::dispatch(const std::string& linkText) const
{
    const std::size_t at = linkText.find('@');
    if (at == std::string::npos)
        return;
    const auto found = listeners.find(linkText.substr(0, at));
    if (found == listeners.end())
        return;
    const std::string target = linkText.substr(at + 1);
    for (Kelvane::LinkEventListener* listener : found->second)
        listener->onLink(target);
}

bool LinkEventRegistry::dispatchClicked(const std::vector<Kelvane::TextLink>& links, glm::vec2 point) const
{
    for (const Kelvane::TextLink& link : links)
        for (const Kelvane::Rect& drawn : link.rects)
            if (drawn.contains(point)) {
                dispatch(link.linkText);
                return true;
            }
    return false;
}
