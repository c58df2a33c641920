/*
 * Drives the banner that announces discovered and found locations, from a pending name in the
 * location database to the texts and quads queued for it. Each test sets a name or pushes an
 * announcement, calls update with milliseconds and then draw, and checks what the renderer
 * recorded. The database, message list and colours are shared with other tests, so the fixture
 * saves or erases what it changes. The banner announces one location at a time, and a pending name
 * is emptied once it has been taken.
 */
#include "ui/hud/AnnouncementProcessor.h"

#include "data/locations/LocationDatabase.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/hud/HudTestSupport.h"

namespace {

constexpr int kBannerImage = 124;

// At interface scale 3 in 1920 x 1080 the banner is 552 x 156 at (684, 694).
class AnnouncementProcessorTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        assets.uiImages[kBannerImage] = namedTexture(hudImage(kBannerImage), 32, 32);
        // Copied before colour 2 is erased. Without that entry the second line has to fall back to
        // type 1's colour, which the first test checks; TearDown puts the whole table back.
        savedColours = assets.colors;
        assets.colors.erase(2);
        savedDifficulties = messages.locationDifficulties;
        // Grows the list so that index 461 exists. Taking the larger size means a longer list is
        // never cut short.
        messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 462));
        messages.messages[100] = Kelvane::TextLabel("Unknown", Kelvane::WHITE, 0);
        messages.messages[339] = Kelvane::TextLabel("Danger", Kelvane::WHITE, 0);
        messages.messages[456] = Kelvane::TextLabel("You discovered {} here.", {120, 210, 120, 255}, 1);
        messages.messages[461] = Kelvane::TextLabel("Discovered!", {1, 2, 3, 255}, 0);
        // Only difficulty 2 has a name. The tower's 7 is missing on purpose, so its danger line
        // takes message 100 and reads "Danger: Unknown".
        messages.locationDifficulties = {{2, "Risky"}};
        for (const auto& [id, name, difficulty] :
             {std::tuple{"cave", "Whispering Cave", 2}, {"tower", "Broken [color=255,0,0,255]Tower", 7}}) {
            SpecialLocation location;
            location.id = id;
            location.name = name;
            location.difficulty = difficulty;
            locations.specialLocations[id] = location;
        }
        savedPlayer = interfaceSoundPlayer();
        // The recorder captures this fixture, so TearDown must put the old player back before the
        // fixture is destroyed. Only the sound type is kept; the second argument is ignored.
        interfaceSoundPlayer() = [this](int type, int) { sounds.push_back(type); };
    }

    void TearDown() override
    {
        interfaceSoundPlayer() = savedPlayer;
        locations.specialLocations.erase("cave");
        locations.specialLocations.erase("tower");
        // Emptying both pending names keeps a later test's first update from announcing a location
        // left over from this one.
        locations.setLastDiscoveredLocation("");
        locations.setLastCompletedLocation("");
        messages.locationDifficulties = savedDifficulties;
        assets.colors = savedColours;
        assets.uiImages.erase(kBannerImage);
        HudTest::TearDown();
    }

    void draw(AnnouncementProcessor& banner)
    {
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        renderer.texts.clear();
        banner.drawUI(renderer);
    }

    std::vector<std::string> textsDrawn() const
    {
        std::vector<std::string> found;
        for (const auto& text : renderer.texts)
            found.push_back(text.text);
        return found;
    }

    LocationDatabase& locations = LocationDatabase::instance();
    std::map<std::int32_t, Kelvane::Color> savedColours;
    std::map<int, std::string> savedDifficulties;
    InterfaceSoundPlayer savedPlayer;
    std::vector<int> sounds;
};

TEST_F(AnnouncementProcessorTest, DiscoveredAndFoundLocationsAreAnnouncedOneAfterTheOther)
{
    AnnouncementProcessor banner(manager);
    locations.setLastDiscoveredLocation("cave");
    locations.setLastCompletedLocation("tower");
    banner.update(1000.0f);
    // The found location waits for the discovered one's turn to be taken.
    EXPECT_EQ(banner.announcements.size(), 1u);
    EXPECT_EQ(locations.lastCompletedLocation(), "tower");
    banner.update(1000.0f);
    ASSERT_EQ(banner.announcements.size(), 2u);
    // Sound 56 belongs to the discovered cave and 34 to the found tower, in the order the two
    // updates took them.
    EXPECT_EQ(sounds, (std::vector<int>{56, 34}));
    EXPECT_TRUE(locations.lastDiscoveredLocation().empty());
    EXPECT_TRUE(locations.lastCompletedLocation().empty());

    draw(banner);
    EXPECT_EQ(textsDrawn(), (std::vector<std::string>{"You discovered Whispering Cave here.", "Danger: Risky"}));
    EXPECT_EQ(renderer.texts[0].color, Kelvane::Color(120, 210, 120, 255));
    const auto backgrounds = quadsOf(renderer, hudImage(kBannerImage));
    ASSERT_EQ(backgrounds.size(), 1u);
    // The banner is centred across the window: 684 + 552 / 2 = 960, half of 1920.
    EXPECT_TRUE(rectNear(backgrounds[0].destination, 684.0f, 694.0f, 552.0f, 156.0f));
    EXPECT_TRUE(input.isCovered({700.0f, 700.0f}));

    // Four seconds in all: the second one starts from the beginning.
    banner.update(2000.0f);
    // The first update already counted towards the cave's time: 1 + 1 + 2 seconds make four, so
    // the cave leaves the queue and the tower moves to the front.
    ASSERT_EQ(banner.announcements.size(), 1u);
    EXPECT_FLOAT_EQ(banner.shownTime, 0.0f);
    banner.update(1000.0f);
    draw(banner);
    // The location's name is shown as written, mark-up and all; with no colour of type 2 configured
    // the second line takes type 1's.
    ASSERT_EQ(renderer.texts.size(), 2u);
    EXPECT_EQ(renderer.texts[1].text, "Discovered!");
    EXPECT_EQ(renderer.texts[1].alignment, 1);
    EXPECT_EQ(renderer.texts[1].color, assets.getColor(1));
    // The stored name has a single bracket before "color", so finding two proves it was escaped
    // before drawing and cannot recolour the line.
    EXPECT_NE(renderer.texts[0].text.find("[[color"), std::string::npos);

    banner.update(3000.0f);
    EXPECT_TRUE(banner.announcements.empty());
    draw(banner);
    EXPECT_TRUE(renderer.queuedQuads().empty());
    EXPECT_TRUE(renderer.texts.empty());
}

TEST_F(AnnouncementProcessorTest, TheBannerFadesInAndOut)
{
    struct Case
    {
        float shown;
        int alpha;
    };
    // The fades last half a second at each end: 0.25 / 0.5 × 255 = 127.5, cut to 127, and 3.75 is
    // the same distance from the end at 4. An alpha of -1 means that no background is expected.
    const Case cases[] = {{0.0f, -1}, {0.25f, 127}, {2.0f, 255}, {3.75f, 127}};
    for (const Case& c : cases) {
        AnnouncementProcessor banner(manager);
        // Pushed straight into the queue, with the time set by hand, so that the alpha depends on
        // that moment alone and not on update.
        banner.announcements.push_back({Kelvane::TextLabel("Cave", Kelvane::WHITE, 1),
                                        Kelvane::TextLabel("Danger", Kelvane::WHITE, 1)});
        banner.shownTime = c.shown;
        draw(banner);
        const auto backgrounds = quadsOf(renderer, hudImage(kBannerImage));
        if (c.alpha < 0) {
            EXPECT_TRUE(backgrounds.empty()) << c.shown;
            continue;
        }
        ASSERT_EQ(backgrounds.size(), 1u) << c.shown;
        EXPECT_EQ(backgrounds[0].color.a, c.alpha) << c.shown;
        for (const auto& text : renderer.texts)
            EXPECT_EQ(text.color.a, c.alpha) << c.shown;
    }
}

TEST_F(AnnouncementProcessorTest, UnknownLocationsAndDifficultiesAnnounceNothingWrong)
{
    AnnouncementProcessor banner(manager);
    locations.setLastDiscoveredLocation("nowhere");
    banner.update(10.0f);
    EXPECT_TRUE(banner.announcements.empty());
    EXPECT_TRUE(sounds.empty());
    // A name the database does not know is still taken off, so it is not looked up again on each
    // update.
    EXPECT_TRUE(locations.lastDiscoveredLocation().empty());

    locations.setLastDiscoveredLocation("tower");
    banner.update(10.0f);
    ASSERT_EQ(banner.announcements.size(), 1u);
    EXPECT_EQ(banner.announcements.front().secondLine.text, "Danger: Unknown");
}

TEST_F(AnnouncementProcessorTest, ALongNameIsCutAtTheBanner)
{
    locations.specialLocations["cave"].name = std::string(300, 'W');
    AnnouncementProcessor banner(manager);
    locations.setLastDiscoveredLocation("cave");
    banner.update(1000.0f);
    draw(banner);

    // Three hundred letters are far wider than the banner. Whatever is queued must stay between x
    // 684 and 1236, with a small slack for float rounding.
    for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads()) {
        EXPECT_GE(quad.destination.x(), 684.0f - 1e-3f);
        EXPECT_LE(quad.destination.x() + quad.destination.width, 684.0f + 552.0f + 1e-3f);
    }
}

} // namespace
