#include "Kelvane/widgets/LinkEventRegistry.h"

#include "Kelvane/util/TextUtils.h"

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
    const std::vector<std::string> split = Kelvane::splitString(linkText, '@');
    if (split.size() < 2)
        return;
    const auto found = listeners.find(split[0]);
    if (found == listeners.end())
        return;
    for (Kelvane::LinkEventListener* listener : found->second)
        listener->onLink(split[1]);
}
