/*
 * Holds the fixed order of the game's systems as a constant table, pairing each name with the
 * phases its system must act in. SystemFactoryTable works from it in two ways: install looks a
 * name up by index and compares the phases, and missing walks the whole table to report names
 * without a factory. A row's position decides when its system is built during registration, so
 * moving a row changes behaviour and not just layout. Nothing here changes at run time.
 */
#include "data/manager/SystemOrder.h"

namespace {

// Names must match the strings given to SystemFactoryTable::install exactly, case included. Phases
// are compared for equality, not as a minimum: InputMovement must override update and input and
// neither draw slot, so giving a system a new override means editing its row too. None is a real
// requirement as well, since InputRangedAttack is accepted only if it overrides none of the four
// slots. More rows than kSystemCount fail to compile, but fewer leave default entries at the end,
// so change the count together with the rows.
constexpr std::array<SystemOrderEntry, kSystemCount> entries{{
    {"AIFieldOfView", SystemPhase::Update},
    {"AIGoalActionPlanner", SystemPhase::Update},
    {"AIMovement", SystemPhase::Update},
    {"InputRangedAttack", SystemPhase::None},
    {"InputPickup", SystemPhase::Input},
    {"InputMovement", SystemPhase::Update | SystemPhase::Input},
    {"InputRecoverStamina", SystemPhase::Input},
    {"InputDrinking", SystemPhase::DrawWorld | SystemPhase::Input},
    {"InputActions", SystemPhase::DrawWorld | SystemPhase::Input},
    {"ZoomView", SystemPhase::Update | SystemPhase::DrawWorld | SystemPhase::Input},
    {"Eat", SystemPhase::Update},
    {"FillContainer", SystemPhase::Update},
    {"Drink", SystemPhase::Update},
    {"CleanUp", SystemPhase::Update},
    {"Throw", SystemPhase::Update | SystemPhase::DrawWorld},
    {"Pickpocketing", SystemPhase::Update},
    {"Robbing", SystemPhase::Update},
    {"Tracking", SystemPhase::Update | SystemPhase::DrawWorld},
    {"Taming", SystemPhase::Update},
    {"Petting", SystemPhase::Update},
    {"PassWall", SystemPhase::Update},
    {"Rest", SystemPhase::Update},
    {"Sleeping", SystemPhase::Update},
    {"Regeneration", SystemPhase::Update},
    {"EntityAttack", SystemPhase::Update},
    {"RangedAttack", SystemPhase::Update},
    {"UseAbility", SystemPhase::Update},
    {"Rotation", SystemPhase::Update},
    {"ProcessMoveAnimation", SystemPhase::Update | SystemPhase::DrawWorld},
    {"DestroyItem", SystemPhase::Update},
    {"Drop", SystemPhase::Update},
    {"Pickup", SystemPhase::Update},
    {"Equip", SystemPhase::Update},
    {"LightUp", SystemPhase::Update},
    {"LiquidCovered", SystemPhase::Update},
    {"ProgressNeeds", SystemPhase::Update},
    {"ProgressEffects", SystemPhase::Update},
    {"ProgressTemporary", SystemPhase::Update},
    {"ProgressEvents", SystemPhase::Update | SystemPhase::DrawWorld},
    {"ResourceRespawner", SystemPhase::Update},
    {"AnnouncementProcessor", SystemPhase::Update | SystemPhase::DrawUI},
    {"Climbing", SystemPhase::Update},
    {"TileMovement", SystemPhase::Update},
    {"OnDeath", SystemPhase::Update},
    {"OpenEntity", SystemPhase::Update},
    {"Idling", SystemPhase::Update},
    {"Producing", SystemPhase::Update},
    {"CreateItem", SystemPhase::Update},
    {"Salvaging", SystemPhase::Update},
    {"UseItem", SystemPhase::Update},
    {"Talking", SystemPhase::Update | SystemPhase::DrawWorld},
    {"Conversing", SystemPhase::DrawUI | SystemPhase::Input},
    {"TradingScreen", SystemPhase::DrawUI | SystemPhase::Input},
    {"StashingScreen", SystemPhase::DrawUI | SystemPhase::Input},
    {"JumpDown", SystemPhase::Update},
    {"DropToMapBelow", SystemPhase::Update},
    {"FieldOfView", SystemPhase::Update},
    {"EndingCredits",
     SystemPhase::Update | SystemPhase::DrawWorld | SystemPhase::DrawUI | SystemPhase::Input},
    {"DrawGlyph", SystemPhase::Update | SystemPhase::DrawWorld | SystemPhase::Input},
    {"TileTooltip", SystemPhase::DrawWorld | SystemPhase::DrawUI | SystemPhase::Input},
    {"SoundQueue", SystemPhase::Update | SystemPhase::DrawWorld},
    {"DrawItemPickup", SystemPhase::DrawUI | SystemPhase::Input},
    {"DrawTargeting", SystemPhase::Update | SystemPhase::DrawWorld | SystemPhase::Input},
    {"AbilityAnimationProcessor", SystemPhase::Update | SystemPhase::DrawWorld},
    {"DrawAnimatedDirectionMark", SystemPhase::Update | SystemPhase::DrawWorld},
    {"DrawMinimap", SystemPhase::Update | SystemPhase::DrawUI},
    {"DrawExitMenu", SystemPhase::DrawUI | SystemPhase::Input},
    {"DrawActionIcons", SystemPhase::Update | SystemPhase::DrawUI},
    {"DrawActionBar", SystemPhase::Update | SystemPhase::DrawUI | SystemPhase::Input},
    {"DrawProgressBar", SystemPhase::DrawUI},
    {"DrawResourceBars", SystemPhase::DrawUI},
    {"DrawHealthBars", SystemPhase::Update | SystemPhase::DrawWorld},
    {"DrawParty", SystemPhase::Update | SystemPhase::DrawUI | SystemPhase::Input},
    {"DrawBuildingMenu",
     SystemPhase::Update | SystemPhase::DrawWorld | SystemPhase::DrawUI | SystemPhase::Input},
    {"DrawMessageLog", SystemPhase::DrawUI | SystemPhase::Input},
    {"MusicFader", SystemPhase::Update},
    {"Preserver", SystemPhase::Update},
    {"ConfirmOnEnter", SystemPhase::DrawUI},
    {"DrawDamageNumbers", SystemPhase::Update | SystemPhase::DrawWorld},
    {"DrawSkillLevelUpAnimation", SystemPhase::Update | SystemPhase::DrawWorld},
    {"DrawPlayerActionSelection",
     SystemPhase::Update | SystemPhase::DrawWorld | SystemPhase::DrawUI | SystemPhase::Input},
    {"GameMenuSystem", SystemPhase::Update | SystemPhase::DrawUI | SystemPhase::Input},
    {"TutorialScreen", SystemPhase::DrawUI | SystemPhase::Input},
    {"SettingsScreen", SystemPhase::DrawUI | SystemPhase::Input},
    {"DrawDeathMessage", SystemPhase::Update | SystemPhase::DrawUI | SystemPhase::Input},
    {"DebugTilePosition", SystemPhase::DrawUI},
    {"DebugCameraFollow", SystemPhase::Input},
    {"CheatConsole", SystemPhase::DrawUI | SystemPhase::Input},
}};

} // namespace

// Returns a reference to the constant table, so callers copy nothing and may keep it for the whole
// run. Its positions are the ones systemOrderIndex returns.
const std::array<SystemOrderEntry, kSystemCount>& systemOrder()
{
    return entries;
}

// Gives the zero-based place of a name, or -1 when the order does not hold it. AIFieldOfView gives
// 0 and ZoomView gives 9. Callers must test for -1 before converting to an unsigned index, as
// install does, because the cast would turn it into a huge number.
int systemOrderIndex(std::string_view name)
{
    // A plain scan from the front, so if a name stood in two rows the first would win and the
    // phases of the second would never be checked.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name == name)
            return static_cast<int>(i);
    }
    // An empty name or one spelled differently also ends here, and install turns the result into
    // std::invalid_argument.
    return -1;
}
