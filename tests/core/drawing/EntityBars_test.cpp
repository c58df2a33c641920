/*
 * Checks the health and construction bars drawn over an entity's tile by reading the quads the
 * renderer has queued, without looking at pixels. The fixture sets up a manager, a renderer and
 * two named interface textures, and its helpers make wounded entities, lasting wounds and a list
 * of quads by depth. The parts of a bar are told apart by depth: background at 15.1, fill at 15.3,
 * damage segments at 15.4. Tile size, interface images and the player id are global, so the
 * destructor puts them back or removes them.
 */
#include "core/drawing/EntityBars.h"

#include <gtest/gtest.h>

#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Effects.h"
#include "components/Health.h"
#include "components/InProgress.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace {

constexpr std::uint32_t kBarTexture = 520;
constexpr std::uint32_t kFillTexture = 521;

// A 32-pixel tile at (64, 96); bars are a fifth of the tile high.
class EntityBars : public RecordingGpuTest
{
  protected:
    EntityBars()
    {
        manager.registerComponents();
        renderer.initShaders();
        renderer.initSpriteBatch();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 400.0f, 400.0f));
        settings.tileDimensions = {32, 32};
        assets.uiImages[1] = namedTexture(kBarTexture, 8, 8);
        assets.uiImages[65] = namedTexture(kFillTexture, 8, 8);
    }
    ~EntityBars() override
    {
        settings.tileDimensions = savedTiles;
        assets.uiImages.erase(1);
        assets.uiImages.erase(65);
        playerEntityId = savedPlayer;
    }

    // Sets previousCurrent together with current, so that the entity does not look as if its
    // health had just changed.
    int wounded(float current, float maximum)
    {
        const int entity = manager.createEntity();
        Health health;
        health.current = health.previousCurrent = current;
        health.maximum = maximum;
        manager.addComponent(entity, health);
        return entity;
    }

    // With lastTick at 0 the ticks still to come are endTime / tick: wound(4, 2, 10) has 4 / 2 = 2
    // left.
    static DamageOverTime wound(float endTime, float tick, int strength)
    {
        DamageOverTime entry;
        entry.endTime = endTime;
        entry.lastTick = 0.0f;
        entry.tick = tick;
        entry.maxAmount = strength;
        return entry;
    }

    std::vector<Kelvane::QueuedQuad> quadsAt(float depth) const
    {
        std::vector<Kelvane::QueuedQuad> found;
        // The tolerance absorbs float rounding in the depth sums and stays far below the 0.1
        // between neighbouring parts of the bar.
        for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
            if (std::abs(quad.depth - depth) < 1e-4f)
                found.push_back(quad);
        return found;
    }

    Manager manager;
    Kelvane::Renderer renderer;
    GlobalSettings& settings = GlobalSettings::instance();
    AssetRegistry& assets = AssetRegistry::instance();
    // Initialised from settings, so it has to be declared after it; members are set before the
    // constructor body changes the tile size, which makes this the old value.
    const glm::ivec2 savedTiles = settings.tileDimensions;
    const int savedPlayer = playerEntityId;
    const Kelvane::Rect tile{64.0f, 96.0f, 32.0f, 32.0f};
};

TEST_F(EntityBars, LastingWoundsAddUpByDamageGroup)
{
    const int entity = wounded(20.0f, 40.0f);
    // An entity without an Effects component gives an empty map.
    EXPECT_TRUE(damageByType(manager, entity).empty());
    Effects effects;
    effects.damageOverTime[0] = wound(5.0f, 1.0f, 5);
    effects.damageOverTime[9] = wound(4.0f, 2.0f, 10);
    effects.damageOverTime[1] = wound(10.0f, 1.0f, 5);
    effects.damageOverTime[3] = wound(6.0f, 1.0f, 5);
    // A wound without a tick interval adds nothing and divides nothing.
    effects.damageOverTime[5] = wound(6.0f, 0.0f, 5);
    manager.addComponent(entity, effects);
    // Keys 0 and 9 fall into group 0: 5 ticks of 1 plus 2 ticks of 2 make 9. Key 1 gives 10 ticks
    // of 1 in group 1, and key 3 gives 6 ticks of 1 in group 8.
    EXPECT_EQ(damageByType(manager, entity), (std::map<int, int>{{0, 9}, {1, 10}, {8, 6}}));
}

TEST_F(EntityBars, DamageSegmentsStackLeftwardsFromTheEndOfTheHealth)
{
    const int entity = wounded(20.0f, 40.0f);
    Effects effects;
    effects.damageOverTime[0] = wound(5.0f, 1.0f, 5);
    effects.damageOverTime[1] = wound(10.0f, 1.0f, 5);
    manager.addComponent(entity, effects);
    const Kelvane::Rect bar = drawEntityBars(manager, renderer, tile, entity, 0.0f);
    // A fifth of 32 is 6.4, cut to 6.
    EXPECT_TRUE(rectNear(bar, 64.0f, 96.0f, 32.0f, 6.0f));

    const auto background = quadsAt(15.1f);
    ASSERT_EQ(background.size(), 1u);
    EXPECT_EQ(background[0].color, Kelvane::Color(0, 0, 0, 255));
    const auto health = quadsAt(15.3f);
    ASSERT_EQ(health.size(), 1u);
    // A one-pixel frame leaves 30 x 4 inside; 20 of 40 health fills half of the 30, from 65 to 80.
    EXPECT_TRUE(rectNear(health[0].destination, 65.0f, 97.0f, 15.0f, 4.0f));
    const auto segments = quadsAt(15.4f);
    ASSERT_EQ(segments.size(), 2u);
    // 5 damage is 5 / 40 * 30 = 3.75, cut to 3, and ends where the health ends: 80 - 3 = 77. The
    // next segment, 10 damage or 7.5 cut to 7, ends there in turn and starts at 70.
    EXPECT_TRUE(rectNear(segments[0].destination, 77.0f, 97.0f, 3.0f, 4.0f));
    EXPECT_EQ(segments[0].color, Kelvane::Color(0x8A, 0x03, 0x03, 0xFF));
    EXPECT_TRUE(rectNear(segments[1].destination, 70.0f, 97.0f, 7.0f, 4.0f));
    EXPECT_EQ(segments[1].color, Kelvane::Color(0xE2, 0x58, 0x22, 0xFF));
}

TEST_F(EntityBars, FullHealthDrawsNothingAndHiddenHealthShowsFull)
{
    const int healthy = wounded(40.0f, 40.0f);
    EXPECT_EQ(drawEntityBars(manager, renderer, tile, healthy, 0.0f).width, 0.0f);
    EXPECT_TRUE(renderer.queuedQuads().empty());

    const int player = wounded(12.2f, 40.0f);
    // 12.2 is rounded up to 13.
    EXPECT_EQ(healthBarText(manager, player), "13/40");
    playerEntityId = player;
    Effects effects;
    ActiveEffect masking;
    masking.ability.effects = {AbilityEffect{EffectKind::HideHealth, {}}};
    effects.activeEffects.push_back(masking);
    manager.addComponent(player, effects);
    EXPECT_EQ(healthBarText(manager, player), "\?\?\?/40");
    drawEntityBars(manager, renderer, tile, player, 0.0f);
    const auto health = quadsAt(15.3f);
    ASSERT_EQ(health.size(), 1u);
    // The whole inner width, where 12.2 of 40 would fill only about 9 pixels, so the bar does not
    // give away the hidden value.
    EXPECT_EQ(health[0].destination.width, 30.0f);
}

TEST_F(EntityBars, AConstructionShowsItsProgressUntilDone)
{
    const int site = manager.createEntity();
    InProgress work;
    work.progress = 5.0f;
    work.required = 10.0f;
    manager.addComponent(site, work);
    EXPECT_TRUE(rectNear(drawConstructionBar(manager, renderer, tile, site, 0.0f), 64.0f, 96.0f, 32.0f, 6.0f));
    const auto fill = quadsAt(15.3f);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_EQ(fill[0].texture, kFillTexture);
    // 5 of 10 is half of the 30 pixels inside the frame.
    EXPECT_EQ(fill[0].destination.width, 15.0f);

    manager.getComponent<InProgress>(site).progress = 10.0f;
    // Only the returned rectangle is checked, since the quads of the first call are still queued.
    EXPECT_EQ(drawConstructionBar(manager, renderer, tile, site, 0.0f).width, 0.0f);
}

} // namespace
