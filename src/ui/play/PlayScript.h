#pragma once
// A play script: the steps a scripted run of the whole program takes, one per line of a plain-text
// file. Blank lines and lines starting with '#' are skipped; a word may be quoted to hold spaces.
//
//   key <name> | keydown <name> | keyup <name>     SDL key names ("Return", "Escape", "Up", "A")
//   type "<text>"                                   one key press per character
//   move <x> <y> | click <x> <y>                    window pixels, origin top-left
//   drag <x> <y> <x> <y>                            the left button from the first point to the second,
//                                                   moved over 200 ms
//   click_text "<caption>" [<dx> <dy>]              the middle of a caption drawn in the last frame
//   menu_tab <n>                                    the in-game menu's tab n (0 the world map) in its strip
//   click_region <dx> <dy> | click_region noted     the world map region that many regions from the
//                                                   player's (y up), or the one noted, where the open map
//                                                   shows it
//   click_picker [buy] <definition id>              the crafting tab's ingredient picker cell offering it;
//                                                   with "buy" the first a stock sells, not one carried
//   click_craft                                     the crafting tab's craft (order, improve) button
//   click_cancel_order <n>                          the cancel button of the crafting tab's order row n
//                                                   (1 the first)
//   click_link                                      the first link the knowledge tab drew (a being's place)
//   click_row <n>                                   the knowledge tab's list row n, 0 the top one shown
//   click_row partner                               the row of the last talk step's partner, looked up
//                                                   by its name in the tab's search box
//   click_map_button <key>                          a world map button: 0 zoom in, 1 zoom out, 2 centre,
//                                                   3 settlement window, 4 travel
//   point_tile [inward] <dx> <dy>                   the pointer to the middle of the tile that many tiles
//                                                   from the player's (y up), as the game camera shows it;
//                                                   "inward" (here, in click_tile and drag_tile) turns each
//                                                   offset to point into the level from the player's half
//   wait screen <name> [<seconds>] | wait frames <n> | wait idle [<seconds>] | wait text "<caption>" [<seconds>]
//   wait gone [<seconds>]                           until the spawned creature is dead or gone
//   wait layer_name [<seconds>]                     until the name of the pointed tile's top layer in view
//                                                   is drawn
//   wait region [<seconds>]                         until the player stands in a region, not on the world map
//   wait order [<seconds>]                          until the player's latest crafting order is made, the
//                                                   player sleeping (the sleep-until icon) whenever it stands
//                                                   idle meanwhile, as a player woken early sleeps on
//   wait history [<seconds>]                        until the world screen's history run has ended and its
//                                                   world is saved
//   check position <x> <y> | check position noted | check health <min> <max> | check log "<text>"
//   check name "<text>"                             the player's own name, as typed at creation
//   check gold <n> | check carries <definition id> <n>
//                                                   the player's gold; the units of a definition in its pack
//   check built <definition id> <n>                 things of the definition standing finished in the region
//   check area <building id> <n>                    building areas of the definition marked out in the region
//   check stash <definition id | gold> <n>          what the stash of the region's settlement holds
//   check history_reload                            on the world screen: the chosen world's history files, read
//                                                   and written again by the game, are the bytes on disk, and
//                                                   logs/errors.log holds no error
//   note position | note region                     remembers the player's tile for a later check, or its
//                                                   region for a later click on the world map
//   note free                                       a free tile beside the player, as place chooses one,
//                                                   becomes the tile click_placed clicks
//   step <key> [<key> ...]                          one tile: tries the keys in order until one moves (a turning
//                                                   key moves nothing and leads to the next)
//   spawn <definition id> <distance>                a creature that many tiles from the player
//   fight <turns>                                   clicks the spawned creature until both sides took harm
//   fight <turns> through                           and on until it falls, so no foe stays beside the player
//   talk [crafter [<recipe id>]]                    walks beside the nearest creature offering trade (one
//                                                   who takes crafting orders, and can make that recipe; the
//                                                   crafter of the player's latest order while it has one)
//                                                   and clicks it until the conversation opens
//   shot <name>                                     the frame as "play/NN-<name>.png"
//   check picture <name> [<mask> ...]               the frame shows what the picture <name> showed, apart from
//                                                   the masked parts: "messages" (the message log) and
//                                                   "animated" (the tiles that animate)
//   include <file>                                  the steps of tests/play/prefix/<file>, as if written here
//   wander <actions> <seed>                         a seeded player takes that many random actions, checking
//                                                   the game after each (TOLVREN_WANDER="<actions> <seed>"
//                                                   overrides both)
//   keep world <name>                               a copy of the per-user folder (the saved worlds, the
//                                                   settings, the tutorial pages read) as it is now, in
//                                                   "play/worlds/<name>", for later scripts to start from
//   restart                                         the program ends as a player quits it and the run goes on
//                                                   with the next step in a new start of the program
//   click_hud <name> [right]                        an element a HUD panel drew under that name; "placed" is
//                                                   the tile of the last place or recruit step
//   drag_hud <name> <name>                          the left button pressed on the first element drawn under
//                                                   that name, moved to the second and released
//   click_placed                                    a left click on what the last place step put down
//   finish_placed [<key>]                           until the work on that site is done: a foe beside the
//                                                   player fought off, else the site clicked again; with a
//                                                   key, the work is the production the key starts on the
//                                                   placed thing (a gather), done once the thing is used
//   point_spawned, click_spawned                    the pointer to (a left click on) the creature of the last
//                                                   spawn step, wherever it stands now
//   place <definition id> <distance>                a thing of the player's on a free tile that far
//   recruit <definition id> <distance>              a creature that far, joined to the player's party
//   discover <location id>                          the location's discovery as play would tell it
//   hurt                                            the player takes a deadly blow
//   learn <recipe id>                               the player knows the recipe, as a milestone's reward
//                                                   teaches it
//   gold <amount>                                   the player's purse holds that much gold
//   give <definition id> <count>                    a stack of that many into the player's backpack
//   own settlement                                  the region's settlement becomes one the player founded,
//                                                   of level 2 at least
//   unlock <milestone id>                           the player reaches the milestone
//   drag_tile <dx> <dy> <dx2> <dy2>                 the left button pressed on the first tile (offsets from
//                                                   the player's, y up), moved to the second and released
//   wheel <notches>                                 the mouse wheel turned at the pointer, up for a positive
//                                                   number, down for a negative one
//   setting <section>.<key> <true|false>            a switch of the settings, for this run: "debug.enabled",
//                                                   "debug.hidden_d", "debug.short"
//   ending <state>                                  the player wins: the ending of player state 25 or 26 begins
//   check cemetery <n>                              the cemetery holds n records, each whole
//   cross <north|south|east|west> [back]            over that edge of the region into the next by a way
//                                                   the player can walk, and with "back" back into the
//                                                   first; fails, saying why, where that side has no
//                                                   crossing; each arrival is checked to stand and show

#include <stdexcept>
#include <string>
#include <vector>

struct PlayStep
{
    // The file the step was read from: the script's own or one it includes.
    std::string file;
    int line = 0;
    std::string verb;
    // After the verb, quotes removed.
    std::vector<std::string> words;
    // Numbers the step takes, in word order; a wait's time-out is the last when given.
    std::vector<double> numbers;
};

struct PlayScript
{
    std::string fileName;
    std::vector<PlayStep> steps;
};

// "<file>:<line>: <what>" for a step the reader refuses or a run that fails at it.
class PlayScriptError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

std::string playStepPlace(const std::string& fileName, int line);

// The screen names a wait may use: "main_menu", "world_generation", "player_creation", "game",
// "map_maker", "entity_maker", "procedural_map_maker", "data_table", "animator", "options", "mods",
// "credits"; -1
// for any other.
int playScreenId(const std::string& name);

// The settings switch a setting step names; null for any other name.
bool* playSettingSwitch(const std::string& name);

// The masks a picture check may name.
bool isPictureMask(const std::string& name);

// Throws PlayScriptError naming the file and line of an unknown step, a missing or extra word, a number
// that is not one, or an included file that cannot be read. Included files are read from the folder
// "prefix" beside `fileName`.
PlayScript parsePlayScript(const std::string& text, const std::string& fileName);
// Throws PlayScriptError when the file cannot be read.
PlayScript readPlayScript(const std::string& path);
