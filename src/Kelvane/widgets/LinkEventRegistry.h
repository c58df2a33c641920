#pragma once
// Routes clicks on links in marked-up text ("[link=kind@target]...[/link]") to the listeners of the
// link's kind. Listeners are made once at start-up and outlive the registry's use; it does not own them.

#include <map>
#include <string>
#include <vector>

namespace Kelvane {

class LinkEventListener
{
  public:
    virtual ~LinkEventListener() = default;
    // `target` is the part of the link text after the '@'.
    virtual void onLink(const std::string& target) = 0;
};

} // namespace Kelvane

class LinkEventRegistry
{
  public:
    static LinkEventRegistry& instance();

    // The same listener may be added twice and is then called twice.
    void addListener(const std::string& kind, Kelvane::LinkEventListener* listener);
    // Calls every listener of the text's kind, in registration order, with the text between the first
    // and the second '@'. A kind nobody listens to, or a text without '@', does nothing.
    void dispatch(const std::string& linkText) const;

  private:
    std::map<std::string, std::vector<Kelvane::LinkEventListener*>> listeners;
};
