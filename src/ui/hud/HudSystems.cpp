/*
 * Ties the classes of the game screen to the text names they are known by in the system table. One
 * function does it all, with one install call per class: the class goes in as the template
 * argument and the name as a string. It keeps nothing itself, so the table passed in holds the
 * whole result. The includes are needed because a template instantiated with a class here has to
 * see that class.
 */
#include "ui/hud/HudSystems.h"

#include "data/manager/SystemFactoryTable.h"
#include "ui/hud/AnnouncementProcessor.h"
#include "ui/hud/ConfirmOnEnter.h"
#include "ui/hud/DebugOverlays.h"
#include "ui/hud/DrawActionBar.h"
#include "ui/hud/DrawActionIcons.h"
#include "ui/hud/DrawDeathMessage.h"
#include "ui/hud/DrawExitMenu.h"
#include "ui/hud/DrawGlyph.h"
#include "ui/hud/DrawHealthBars.h"
#include "ui/hud/DrawItemPickup.h"
#include "ui/hud/DrawMessageLog.h"
#include "ui/hud/DrawMinimap.h"
#include "ui/hud/DrawParty.h"
#include "ui/hud/DrawPlayerActionSelection.h"
#include "ui/hud/DrawProgressBar.h"
#include "ui/hud/DrawResourceBars.h"
#include "ui/hud/DrawTargeting.h"
#include "ui/hud/FloatingOverlays.h"
#include "ui/hud/TutorialScreen.h"
#include "ui/hud/ZoomView.h"
#include "ui/hud/building/DrawBuildingMenu.h"
#include "ui/tooltips/TileTooltip.h"

void installHudSystems(SystemFactoryTable& table)
{
    // The string is not derived from the class: the compiler will not notice if the two drift
    // apart, so renaming a class leaves its name in the table as it was.
    table.install<ZoomView>("ZoomView");
    table.install<AnnouncementProcessor>("AnnouncementProcessor");
    table.install<DrawGlyph>("DrawGlyph");
    table.install<TileTooltip>("TileTooltip");
    table.install<DrawItemPickup>("DrawItemPickup");
    table.install<DrawTargeting>("DrawTargeting");
    // This class and the next two share the header FloatingOverlays.h.
    table.install<DrawAnimatedDirectionMark>("DrawAnimatedDirectionMark");
    table.install<DrawDamageNumbers>("DrawDamageNumbers");
    table.install<DrawSkillLevelUpAnimation>("DrawSkillLevelUpAnimation");
    table.install<DrawMinimap>("DrawMinimap");
    table.install<DrawExitMenu>("DrawExitMenu");
    table.install<DrawActionIcons>("DrawActionIcons");
    table.install<DrawActionBar>("DrawActionBar");
    table.install<DrawProgressBar>("DrawProgressBar");
    table.install<DrawResourceBars>("DrawResourceBars");
    table.install<DrawHealthBars>("DrawHealthBars");
    table.install<DrawParty>("DrawParty");
    table.install<DrawBuildingMenu>("DrawBuildingMenu");
    table.install<DrawMessageLog>("DrawMessageLog");
    table.install<ConfirmOnEnter>("ConfirmOnEnter");
    table.install<DrawPlayerActionSelection>("DrawPlayerActionSelection");
    table.install<DrawDeathMessage>("DrawDeathMessage");
    table.install<DebugTilePosition>("DebugTilePosition");
    table.install<DebugCameraFollow>("DebugCameraFollow");
    table.install<TutorialScreen>("TutorialScreen");
}
