#include "Kelvane/widgets/LinkEventRegistry.h"
#include "Kelvane/widgets/WebLinkListener.h"

#include "../log/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingListener : public Kelvane::LinkEventListener
{
  public:
    RecordingListener(std::vector<std::string>& calls, std::string name) : calls(calls), name(std::move(name))
    {
    }
    void onLink(const std::string& target) override { calls.push_back(name + ":" + target); }

  private:
    std::vector<std::string>& calls;
    std::string name;
};

} // namespace

TEST(LinkEventRegistry, DispatchesTheTargetToTheKindsListenersInOrder)
{
    struct Case
    {
        const char* name;
        std::string link;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"world map", "worldMap@12,40", {"map:12,40", "log:12,40"}},
        {"web link", "webLink@https://example.org", {"web:https://example.org"}},
        {"a second @ stays in the target", "worldMap@1@2", {"map:1@2", "log:1@2"}},
        {"an address with a user", "webLink@https://user@example.org/a", {"web:https://user@example.org/a"}},
        {"trailing @ gives an empty target", "webLink@", {"web:"}},
        {"unregistered kind", "sound@3", {}},
        {"no @ at all", "worldMap", {}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        RecordingListener map(calls, "map"), log(calls, "log"), web(calls, "web");
        LinkEventRegistry registry;
        registry.addListener("worldMap", &map);
        registry.addListener("worldMap", &log);
        registry.addListener("webLink", &web);
        registry.dispatch(c.link);
        EXPECT_EQ(calls, c.calls);
    }

    std::vector<std::string> calls;
    RecordingListener twice(calls, "twice");
    LinkEventRegistry registry;
    registry.addListener("k", &twice);
    registry.addListener("k", &twice);
    registry.dispatch("k@t");
    EXPECT_EQ(calls, (std::vector<std::string>{"twice:t", "twice:t"}));
    EXPECT_EQ(&LinkEventRegistry::instance(), &LinkEventRegistry::instance());
}

TEST(WebLinkListener, OpensOnlyWebAddresses)
{
    std::vector<std::string> opened;
    WebLinkListener listener([&](const std::string& address) { opened.push_back(address); });
    LogCapture log;
    for (const char* target :
         {"https://example.org/a", "file:///etc/passwd", "steam://run/1", "http://x.org"})
        listener.onLink(target);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a", "http://x.org"}));
    EXPECT_NE(log.text().find("file:///etc/passwd"), std::string::npos);
    EXPECT_NE(log.text().find("steam://run/1"), std::string::npos);
}
