/*
 * Turns the text of a play script into a checked list of steps without running any of them.
 * parsePlayScript hands the text to appendPlaySteps, which splits it line by line into words and
 * lets readPlayStep take those words in the order the verb asks for. Taking a word also stores it
 * in the step, so checking and filling are one pass. An include line adds no step of its own: its
 * file goes through the same function at once, and its steps land in the list at that place. A
 * refusal throws PlayScriptError, so a caller gets a whole script or none.
 */
#include "ui/play/PlayScript.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <SDL2/SDL_keyboard.h>
#include <fmt/format.h>

#include "Kelvane/settings/GlobalSettings.h"
#include "core/ScreenId.h"

namespace {

struct PlayWord
{
    std::string text;
    // Kept so that appendPlaySteps can tell a quoted first word starting with '#' from a comment
    // line; the step itself does not record it.
    bool quoted = false;
};

// Both the line splitter and PlayStepReader fail through here, so their messages share one form,
// such as "a.play:7: a quote is not closed".
[[noreturn]] void refuseStep(const std::string& fileName, int line, const std::string& what)
{
    throw PlayScriptError(playStepPlace(fileName, line) + what);
}

// Gives the words in line order, and an empty list for a blank line. A quote opens a quoted word
// only where a word starts; inside a bare word it is an ordinary character. There is no escape, so
// a quoted word cannot hold a quote.
std::vector<PlayWord> splitPlayLine(const std::string& line, const std::string& fileName, int number)
{
    std::vector<PlayWord> words;
    std::size_t i = 0;
    while (i < line.size()) {
        // The cast matters: isspace is undefined for a negative char, which bytes of UTF-8 text
        // can be.
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        PlayWord word;
        if (line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                refuseStep(fileName, number, "a quote is not closed");
            // For `type "a b"` the quotes stand at 5 and 9, so substr(6, 3) gives "a b" and
            // reading goes on at 10. Two quotes side by side give an empty word, which still
            // counts as a word.
            word = {line.substr(i + 1, end - i - 1), true};
            i = end + 1;
        } else {
            std::size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])))
                ++end;
            word.text = line.substr(i, end - i);
            i = end;
        }
        words.push_back(std::move(word));
    }
    return words;
}

// Reads one step's words against its shape, so that a fault shows when the script is read and not
// minutes into a run.
class PlayStepReader
{
  public:
    // Holds fileName and step by reference, so both must outlive the reader, and step.line must be
    // set before anything can be refused. The words are the reader's own.
    PlayStepReader(const std::string& fileName, PlayStep& step, std::vector<PlayWord> words)
        : fileName(fileName), step(step), words(std::move(words))
    {
    }

    [[noreturn]] void refuse(const std::string& what) const { refuseStep(fileName, step.line, what); }

    bool more() const { return next < words.size(); }
    // The next word, not yet taken; empty at the end.
    std::string peek() const { return more() ? words[next].text : std::string(); }

    // Takes the next word, files it in step.words and moves on; `what` only names the missing word
    // in the message. The reference points into the reader's own list, which does not change after
    // construction, so it stays valid while later words are taken.
    const std::string& word(const char* what)
    {
        if (!more())
            refuse(fmt::format("\"{}\" lacks {}", step.verb, what));
        step.words.push_back(words[next].text);
        return words[next++].text;
    }

    // Goes through word(), so a number is stored twice: "move 10 20" leaves the words "10" and
    // "20" and the numbers 10 and 20.
    double number(const char* what)
    {
        const std::string& text = word(what);
        double value = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars stops at the first character it cannot use without reporting an error, so
        // "12px" would pass as 12 if the end were not compared too.
        if (error != std::errc() || end != text.data() + text.size())
            refuse(fmt::format("\"{}\" is not a number ({})", text, what));
        step.numbers.push_back(value);
        return value;
    }

    int count(const char* what, int least)
    {
        const double value = number(what);
        // With a least of 1, "3" passes, "2.5" fails because the cast gives 2, and "0" fails the
        // lower bound.
        if (value != static_cast<double>(static_cast<int>(value)) || value < least)
            refuse(fmt::format("{} must be a whole number of at least {}, not {}", what, least, value));
        return static_cast<int>(value);
    }

    // Stores the name, not the key code. SDL names with a space, such as "Left Shift", must be
    // quoted in the script to arrive as one word.
    void key()
    {
        const std::string& name = word("a key name");
        if (SDL_GetKeyFromName(name.c_str()) == SDLK_UNKNOWN)
            refuse(fmt::format("\"{}\" is not a key name", name));
    }

    // word() refuses a missing word but lets a quoted empty one through; this refuses both.
    void text(const char* what)
    {
        const std::string& text = word(what);
        if (text.empty())
            refuse(fmt::format("{} is empty", what));
    }

    // A time-out left out adds nothing to step.numbers, so its absence shows as a missing entry
    // and not as 0.
    void optionalSeconds()
    {
        if (more() && number("a time-out in seconds") <= 0.0)
            refuse("a time-out must be more than 0 seconds");
    }

    // Called once after each verb's branch, so a branch must take its optional words itself or
    // they are refused here.
    void end() const
    {
        if (more())
            refuse(fmt::format("\"{}\" has a word too many: \"{}\"", step.verb, words[next].text));
    }

  private:
    const std::string& fileName;
    PlayStep& step;
    std::vector<PlayWord> words;
    // Word 0 is the verb, which appendPlaySteps has already copied into the step.
    std::size_t next = 1;
};

void readWaitStep(PlayStepReader& reader)
{
    const std::string kind = reader.word("what to wait for");
    if (kind == "screen") {
        const std::string& name = reader.word("a screen name");
        if (playScreenId(name) < 0)
            reader.refuse(fmt::format("\"{}\" is not a screen name", name));
        reader.optionalSeconds();
    } else if (kind == "frames") {
        reader.count("a frame count", 1);
    } else if (kind == "idle" || kind == "gone" || kind == "layer_name" || kind == "history" || kind == "region" ||
               kind == "order") {
        reader.optionalSeconds();
    } else if (kind == "text") {
        reader.text("a caption");
        reader.optionalSeconds();
    } else {
        reader.refuse(fmt::format("\"wait {}\" is not a step", kind));
    }
}

// Neither '.' nor a path separator passes, so the name cannot lead to another folder.
void readPictureName(PlayStepReader& reader)
{
    const std::string& name = reader.word("a picture name");
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            reader.refuse(fmt::format("a picture name holds letters, digits, '_' and '-' only: \"{}\"", name));
}

void readCheckStep(PlayStepReader& reader)
{
    const std::string kind = reader.word("what to check");
    if (kind == "picture") {
        readPictureName(reader);
        // Masks run to the end of the line; the same mask may be given twice.
        while (reader.more()) {
            const std::string& mask = reader.word("a mask");
            if (!isPictureMask(mask))
                reader.refuse(fmt::format("\"{}\" is not a mask", mask));
        }
        return;
    }
    if (kind == "position") {
        // Looks before taking, since "noted" would fail as a number. This form leaves step.numbers
        // empty.
        if (reader.peek() == "noted") {
            reader.word("a tile");
            return;
        }
        reader.number("an x");
        reader.number("a y");
    } else if (kind == "health") {
        reader.number("the least health");
        reader.number("the most health");
    } else if (kind == "log" || kind == "name") {
        reader.text("a text");
    } else if (kind == "history_reload") {
        return;
    } else if (kind == "cemetery") {
        reader.count("a number of records", 0);
    } else if (kind == "gold") {
        reader.count("an amount of gold", 0);
    } else if (kind == "carries" || kind == "built" || kind == "area" || kind == "stash") {
        reader.text(kind == "stash" ? "a definition id or \"gold\"" : "a definition id");
        reader.count("a count", 0);
    } else {
        reader.refuse(fmt::format("\"check {}\" is not a step", kind));
    }
}

// The chain of branches is the list of known verbs. A verb without arguments still needs its empty
// branch, or it would fall through to the refusal at the end.
void readPlayStep(PlayStepReader& reader, const std::string& verb)
{
    if (verb == "key" || verb == "keydown" || verb == "keyup") {
        reader.key();
    } else if (verb == "type") {
        reader.text("a text");
    } else if (verb == "move" || verb == "click") {
        reader.number("an x");
        reader.number("a y");
    } else if (verb == "drag") {
        for (const char* what : {"a starting x", "a starting y", "an ending x", "an ending y"})
            reader.number(what);
    } else if (verb == "point_tile" || verb == "click_tile") {
        // "inward" shifts the offsets in step.words but not in step.numbers: "click_tile inward 2
        // -1 right" gives the words "inward", "2", "-1", "right" and the numbers 2 and -1.
        if (reader.peek() == "inward")
            reader.word("a side");
        for (const char* what : {"an x offset in tiles", "a y offset in tiles"}) {
            const double value = reader.number(what);
            // Checked here and not by count(), which asks for a lower bound, while offsets may be
            // negative.
            if (value != static_cast<double>(static_cast<int>(value)))
                reader.refuse(fmt::format("{} must be a whole number, not {}", what, value));
        }
        // The order of the conditions matters: word() refuses when nothing is left, so more() must
        // be asked first.
        if (verb == "click_tile" && reader.more() && reader.word("a mouse button") != "right")
            reader.refuse("the only other button is \"right\"");
    } else if (verb == "menu_tab") {
        if (reader.count("a tab number", 0) > 6)
            reader.refuse("the menu's tabs are 0 to 6");
    } else if (verb == "click_region") {
        if (reader.peek() == "noted")
            reader.word("a region");
        else
            for (const char* what : {"an x offset in regions", "a y offset in regions"}) {
                const double value = reader.number(what);
                if (value != static_cast<double>(static_cast<int>(value)))
                    reader.refuse(fmt::format("{} must be a whole number, not {}", what, value));
            }
    } else if (verb == "click_map_button") {
        if (reader.count("a button key", 0) > 4)
            reader.refuse("the world map's buttons are 0 to 4");
    } else if (verb == "gold") {
        reader.count("an amount", 0);
    } else if (verb == "setting") {
        const std::string& name = reader.word("a setting");
        if (playSettingSwitch(name) == nullptr)
            reader.refuse(fmt::format("\"{}\" is no setting a script may switch", name));
        const std::string& value = reader.word("true or false");
        if (value != "true" && value != "false")
            reader.refuse(fmt::format("a setting is switched \"true\" or \"false\", not \"{}\"", value));
    } else if (verb == "click_recipe") {
        reader.text("a recipe's name");
    } else if (verb == "click_picker") {
        // A first word "buy" is read as the option and not as an id, so "click_picker buy" alone
        // is refused for lacking a definition id.
        if (reader.peek() == "buy")
            reader.word("buy");
        reader.text("a definition id");
    } else if (verb == "click_craft") {
    } else if (verb == "click_cancel_order") {
        reader.count("an order's row", 1);
    } else if (verb == "click_link") {
    } else if (verb == "click_row") {
        if (reader.peek() == "partner")
            reader.word("a row");
        else
            reader.count("a row number", 0);
    } else if (verb == "click_text") {
        reader.text("a caption");
        // The offsets come as a pair: once a word follows the caption, both numbers are required.
        if (reader.more()) {
            reader.number("an x offset");
            reader.number("a y offset");
        }
    } else if (verb == "wait") {
        readWaitStep(reader);
    } else if (verb == "check") {
        readCheckStep(reader);
    } else if (verb == "note") {
        if (const std::string& what = reader.word("what to note");
            what != "position" && what != "region" && what != "free")
            reader.refuse("only a position, a region or a free tile can be noted");
    } else if (verb == "keep") {
        if (reader.word("what to keep") != "world")
            reader.refuse("only the world can be kept");
        readPictureName(reader);
    } else if (verb == "step") {
        // The first key is required, the others are optional; their order is kept in step.words.
        reader.key();
        while (reader.more())
            reader.key();
    } else if (verb == "spawn") {
        reader.text("a definition id");
        reader.count("a distance", 1);
    } else if (verb == "wheel") {
        const double notches = reader.number("a number of notches");
        if (notches == 0.0 || notches != static_cast<double>(static_cast<int>(notches)) || std::abs(notches) > 100.0)
            reader.refuse(fmt::format("the notches must be a whole number from -100 to 100 other than 0, not {}", notches));
    } else if (verb == "fight") {
        reader.count("a number of turns", 1);
        if (reader.more() && reader.word("how long to fight") != "through")
            reader.refuse("a fight goes on only \"through\", until the creature falls");
    } else if (verb == "click_placed" || verb == "point_spawned" || verb == "click_spawned") {
    } else if (verb == "finish_placed") {
        if (reader.more())
            reader.key();
    } else if (verb == "talk") {
        // A recipe id can only follow "crafter", as any other first word is refused here.
        if (reader.more() && reader.word("whom to talk to") != "crafter")
            reader.refuse("the only partner named is \"crafter\"");
        if (reader.more())
            reader.text("a recipe id");
    } else if (verb == "click_hud") {
        reader.text("an element name");
        if (reader.more() && reader.word("a mouse button") != "right")
            reader.refuse("the only other button is \"right\"");
    } else if (verb == "drag_hud") {
        reader.text("the element dragged from");
        reader.text("the element dragged to");
    } else if (verb == "place" || verb == "recruit") {
        reader.text("a definition id");
        reader.count("a distance", 1);
    } else if (verb == "discover") {
        reader.text("a location id");
    } else if (verb == "drag_tile") {
        if (reader.peek() == "inward")
            reader.word("a side");
        for (const char* what : {"an x offset in tiles", "a y offset in tiles", "an x offset in tiles",
                                 "a y offset in tiles"}) {
            const double value = reader.number(what);
            if (value != static_cast<double>(static_cast<int>(value)))
                reader.refuse(fmt::format("{} must be a whole number, not {}", what, value));
        }
    } else if (verb == "own") {
        if (reader.word("what to own") != "settlement")
            reader.refuse("only the settlement can be owned");
    } else if (verb == "unlock") {
        reader.text("a milestone id");
    } else if (verb == "learn") {
        reader.text("a recipe id");
    } else if (verb == "give") {
        reader.text("a definition id");
        reader.count("a count", 1);
    } else if (verb == "hurt") {
    } else if (verb == "shot") {
        readPictureName(reader);
    } else if (verb == "include") {
        const std::string& name = reader.word("a file name");
        // With no '/' or '\\' allowed and no leading '.', the name stays within the prefix folder:
        // "../a.play" is refused and "start.play" passes.
        const bool plain = !name.empty() && name.front() != '.' &&
                           std::all_of(name.begin(), name.end(), [](char c) {
                               return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
                           });
        if (!plain || !name.ends_with(".play"))
            reader.refuse(fmt::format("\"{}\" is no file of the prefix folder: a plain name ending in .play", name));
    } else if (verb == "wander") {
        reader.count("a number of actions", 1);
        reader.count("a seed", 0);
    } else if (verb == "restart") {
    } else if (verb == "ending") {
        // The bound of 25 turns away lower numbers with count()'s own message; the next test then
        // leaves only 25 and 26.
        const int state = reader.count("an ending's player state", 25);
        if (state != 25 && state != 26)
            reader.refuse(fmt::format("the endings start in player state 25 or 26, not {}", state));
    } else if (verb == "leave_region") {
    } else if (verb == "click_free_region") {
        reader.count("a distance in regions", 1);
    } else if (verb == "cross") {
        const std::string& way = reader.word("a way: north, south, east or west");
        if (way != "north" && way != "south" && way != "east" && way != "west")
            reader.refuse(fmt::format("\"{}\" is no way: north, south, east or west", way));
        if (reader.more() && reader.word("\"back\"") != "back")
            reader.refuse("the only word after the way is \"back\"");
    } else {
        reader.refuse(fmt::format("\"{}\" is not a step", verb));
    }
    reader.end();
}

} // namespace

std::string playStepPlace(const std::string& fileName, int line)
{
    return fmt::format("{}:{}: ", fileName, line);
}

// The pointer leads into the shared settings object, so writing through it changes the setting for
// the whole program. Reading a script only compares it with null and switches nothing.
bool* playSettingSwitch(const std::string& name)
{
    GlobalSettings& settings = GlobalSettings::instance();
    if (name == "debug.enabled")
        return &settings.debugEnabled;
    if (name == "debug.hidden_d")
        return &settings.debugHiddenD;
    if (name == "debug.short")
        return &settings.debugShort;
    return nullptr;
}

// readWaitStep takes a negative result as an unknown name, so the ids returned here must not be
// negative.
int playScreenId(const std::string& name)
{
    if (name == "main_menu")
        return ScreenId::MainMenu;
    if (name == "world_generation")
        return ScreenId::WorldGeneration;
    if (name == "player_creation")
        return ScreenId::PlayerCreation;
    if (name == "game")
        return ScreenId::Game;
    if (name == "map_maker")
        return ScreenId::MapMaker;
    if (name == "entity_maker")
        return ScreenId::EntityMaker;
    if (name == "procedural_map_maker")
        return ScreenId::ProceduralMapMaker;
    if (name == "data_table")
        return ScreenId::DataTable;
    if (name == "animator")
        return ScreenId::Animator;
    if (name == "options")
        return ScreenId::Options;
    if (name == "mods")
        return ScreenId::Mods;
    if (name == "credits")
        return ScreenId::Credits;
    if (name == "cemetery")
        return ScreenId::Cemetery;
    return -1;
}

bool isPictureMask(const std::string& name)
{
    return name == "messages" || name == "animated";
}

namespace {

// Deep enough for any prefix built of others, and an end to a file that includes itself.
constexpr int playIncludeDepth = 8;

std::string readPlayText(const std::string& path)
{
    // Binary mode keeps the bytes as they are, so "\r\n" line ends reach appendPlaySteps unchanged
    // on every platform.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw PlayScriptError(fmt::format("{}: the play script cannot be read", path));
    std::ostringstream text;
    // For an empty file this sets the fail state of `text`, but str() still gives an empty string,
    // so the file reads as a script without steps.
    text << file.rdbuf();
    return text.str();
}

// Adds to `script` in reading order and calls itself for includes. prefixFolder is passed on
// unchanged, so an included file finds its own includes in the same folder and not in a "prefix"
// below it.
void appendPlaySteps(PlayScript& script, const std::string& text, const std::string& fileName,
                     const std::filesystem::path& prefixFolder, int depth)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<PlayWord> words = splitPlayLine(line, fileName, number);
        if (words.empty() || (!words[0].quoted && words[0].text.starts_with('#')))
            continue;
        PlayStep step;
        step.file = fileName;
        step.line = number;
        // Must come before the words are moved into the reader on the next line.
        step.verb = words[0].text;
        PlayStepReader reader(fileName, step, std::move(words));
        readPlayStep(reader, step.verb);
        if (step.verb != "include") {
            script.steps.push_back(std::move(step));
            continue;
        }
        // The script itself has depth 0, so a chain of eight included files is read and an include
        // in the eighth is refused. The count is of nesting, not of includes in all.
        if (depth >= playIncludeDepth)
            refuseStep(fileName, number, "includes go deeper than " + std::to_string(playIncludeDepth) + " files");
        const std::string included = (prefixFolder / step.words[0]).string();
        std::string includedText;
        // Only the reading is guarded, so an unreadable file is reported at the include line,
        // while a bad step inside the file keeps its own file name and line.
        try {
            includedText = readPlayText(included);
        } catch (const PlayScriptError& e) {
            refuseStep(fileName, number, e.what());
        }
        appendPlaySteps(script, includedText, included, prefixFolder, depth + 1);
    }
}

} // namespace

PlayScript parsePlayScript(const std::string& text, const std::string& fileName)
{
    PlayScript script{fileName, {}};
    // For "tests/play/a.play" the folder is "tests/play/prefix". The text itself need not come
    // from a file, but fileName still decides where includes are looked for.
    appendPlaySteps(script, text, fileName, std::filesystem::path(fileName).parent_path() / "prefix", 0);
    return script;
}

PlayScript readPlayScript(const std::string& path)
{
    return parsePlayScript(readPlayText(path), path);
}
