/*
 * Turns pending dialogue events into timed lines of speech and draws them at their speakers. An
 * update first counts down the queued lines, then matches the talkers' pending events against
 * their dialogue definitions. The speak methods gather texts with their speakers and hand them to
 * queueLines, which fills in the keys and sets delay and duration. drawWorld reads the same list,
 * shows lines whose delay has run out and logs them the first time they are shown. Events are
 * cleared once their talker has been handled, so an unanswered event is not tried again.
 */
#include "systems/society/Talking.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/ecs/BlockListSearch.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/Random.h"
#include "components/ArtificialIntelligence.h"
#include "components/Dialogue.h"
#include "components/Humanoid.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "core/drawing/TileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageLog.h"
#include "data/world/DialogueDatabase.h"

namespace {

// Start value of the nearest-friend search, far above the reach, so a friend within reach always
// replaces it.
constexpr float kTalkingAllyStart = 1000.0f;
constexpr int kTalkingAllyReach = 10;

// The limits are inclusive: 20 bytes give 2000 ms, 21 bytes give 3000. Bytes are counted, so a
// character that takes several bytes in UTF-8 weighs more.
float reactionDuration(std::size_t bytes)
{
    if (bytes <= 5)
        return 1000.0f;
    if (bytes <= 20)
        return 2000.0f;
    if (bytes <= 30)
        return 3000.0f;
    if (bytes <= 40)
        return 4000.0f;
    return 5000.0f;
}

float monologueDuration(std::size_t bytes)
{
    return bytes <= 5 ? 1000.0f : bytes <= 20 ? 2000.0f : 3000.0f;
}

float dialogueDuration(std::size_t bytes)
{
    return bytes <= 10 ? 1000.0f : bytes <= 25 ? 2000.0f : 3000.0f;
}

// Replaces one occurrence; a second copy of the same key stays in the text as written.
void replaceFirstKey(std::string& text, const std::string& key, const std::string& value)
{
    const std::size_t at = text.find(key);
    if (at != std::string::npos)
        text.replace(at, key.size(), value);
}

// Exactly two asterisks anywhere make an emote; a text with one or four is ordinary speech.
bool isEmote(const std::string& text)
{
    return std::count(text.begin(), text.end(), '*') == 2;
}

bool shakes(const std::string& text)
{
    // The empty test must come first, because back() on an empty string is undefined.
    return !text.empty() && text.size() <= 10 && text.back() == '!';
}

} // namespace

void Talking::substituteSpeechKeys(std::string& text, int speaker, int other)
{
    // A speaker without a Humanoid component, or with a gender other than 2, gets "his" and "him".
    const bool female = manager->has<Humanoid>(speaker) && manager->getComponent<Humanoid>(speaker).gender == 2;
    replaceFirstKey(text, "::his_her", female ? "her" : "his");
    replaceFirstKey(text, "::him_her", female ? "her" : "him");
    const int player = playerEntityId;
    replaceFirstKey(text, "::player_name",
                    manager->has<Name>(player) ? manager->getComponent<Name>(player).getFullName() : std::string());
    // With nobody addressed (0) or an unnamed partner, the key is replaced by nothing and so
    // disappears from the text.
    replaceFirstKey(text, "::short_name",
                    other != 0 && manager->has<Name>(other) ? manager->getComponent<Name>(other).name : std::string());
}

// Each text waits for the sum of the durations before it. A monologue of 4, 12 and 30 bytes gets
// durations 1000, 2000 and 3000 and delays 0, 1000 and 3000.
void Talking::queueLines(const std::vector<Said>& texts, int owner, LineKind kind, bool shakeShort)
{
    float delay = 0.0f;
    const Kelvane::GridPosition at =
        manager->has<Position2D>(owner) ? manager->getComponent<Position2D>(owner).grid() : Kelvane::noPosition;
    for (const Said& said : texts) {
        std::string text = said.text;
        substituteSpeechKeys(text, said.speaker, said.other);
        // Skipped before delay grows, so an omitted emote leaves no silent gap. Sight is judged at
        // the owner's position, even when another participant speaks the text.
        if (isEmote(text) && !RegionMap::instance().isOpenToBelow(at))
            continue;
        // Measured after the keys are filled in, since a long name lengthens the line.
        const float duration = kind == LineKind::PlayerReaction ? reactionDuration(text.size())
                               : kind == LineKind::Monologue    ? monologueDuration(text.size())
                                                                : dialogueDuration(text.size());
        // Must be worked out before the text is moved into the line below.
        const bool shake = shakeShort && shakes(text);
        lines.push_back(SpeechLine{std::move(text), said.speaker, duration, delay, shake, false});
        delay += duration;
    }
}

// Lines still waiting count too, so an entity is busy from the moment its first line is queued
// until its last one expires.
bool Talking::hasLine(int entity) const
{
    return std::any_of(lines.begin(), lines.end(), [&](const SpeechLine& line) { return line.entity == entity; });
}

bool Talking::speakPlayerReaction(const DialogueEntry& event, const Position2D& position)
{
    const DialogueDatabase& database = DialogueDatabase::instance();
    const DialogueDefinition* found = &database.defaultDialogue;
    // The first definition with a matching trigger wins; for kind 9 it must also name the entity
    // given in the event's text. Without a match the default dialogue is spoken.
    for (const auto& [id, dialogue] : database.dialogues)
        if (dialogue.trigger == event.kind && (event.kind != 9 || dialogue.entity == event.text)) {
            found = &dialogue;
            break;
        }
    const int player = playerEntityId;
    std::vector<Said> texts;
    // All groups are said in order, unlike in speakMonologue, which picks one group.
    for (const std::vector<std::string>& group : found->monologue)
        for (const std::string& text : group)
            texts.push_back({text, player, 0});
    queueLines(texts, player, LineKind::PlayerReaction, false);
    return true;
}

void Talking::speakMonologue(int entity, const DialogueDefinition& dialogue, const Position2D& position)
{
    if (dialogue.monologue.empty())
        return;
    // The empty check above keeps the upper bound of this roll from becoming -1.
    const auto& group =
        dialogue.monologue[static_cast<std::size_t>(Kelvane::randomInt(0, static_cast<int>(dialogue.monologue.size()) - 1))];
    std::vector<Said> texts;
    for (const std::string& text : group)
        texts.push_back({text, entity, 0});
    queueLines(texts, entity, LineKind::Monologue, false);
}

// Returns false when no partner is found, which lets update try the definition's other forms of
// speech.
bool Talking::speakAllyDialogue(int entity, const DialogueDefinition& dialogue, const Position2D& position)
{
    if (!manager->has<ArtificialIntelligence>(entity) || dialogue.allyDialogue.empty())
        return false;
    const ArtificialIntelligence& mind = manager->getComponent<ArtificialIntelligence>(entity);
    if (mind.visibleFriends.empty())
        return false;
    float best = kTalkingAllyStart;
    int partner = 0;
    for (std::uint32_t ally : mind.visibleFriends) {
        const int id = static_cast<int>(ally);
        // A friend who is also listed as an enemy is no partner for small talk.
        if (mind.visibleEnemies.count(ally) != 0 || !manager->has<Position2D>(id))
            continue;
        const Position2D& at = manager->getComponent<Position2D>(id);
        // The larger of the x and y distances plus the difference in levels: 3 across, 5 down and
        // 1 level up make 6.
        const float distance = static_cast<float>(std::max(std::abs(at.x - position.x), std::abs(at.y - position.y)) +
                                                  std::abs(at.z - position.z));
        // Strictly smaller, so among equally near friends the first one visited stays.
        if (distance < best) {
            best = distance;
            partner = id;
        }
    }
    // A partner of 0 means none was found; a distance of exactly 10 is still in reach.
    if (partner == 0 || best > static_cast<float>(kTalkingAllyReach))
        return false;
    const auto& group = dialogue.allyDialogue[static_cast<std::size_t>(
        Kelvane::randomInt(0, static_cast<int>(dialogue.allyDialogue.size()) - 1))];
    std::vector<Said> texts;
    // Speakers alternate text by text, with the entity first, and each text addresses the other
    // one.
    for (std::size_t i = 0; i < group.size(); ++i)
        texts.push_back(i % 2 == 0 ? Said{group[i], entity, partner} : Said{group[i], partner, entity});
    queueLines(texts, entity, LineKind::Monologue, false);
    return true;
}

void Talking::speakPlayerDialogue(int entity, const DialogueDefinition& dialogue, const Position2D& position)
{
    const int player = playerEntityId;
    std::vector<Said> texts;
    // Speakers alternate by group, not by text: groups 0, 2 and so on belong to the entity, the
    // odd ones to the player, however many texts a group holds.
    for (std::size_t g = 0; g < dialogue.playerDialogue.size(); ++g)
        for (const std::string& text : dialogue.playerDialogue[g])
            texts.push_back(g % 2 == 0 ? Said{text, entity, player} : Said{text, player, entity});
    queueLines(texts, entity, LineKind::PlayerDialogue, true);
}

void Talking::speakMultiDialogue(int entity, const DialogueDefinition& dialogue, const Position2D& position)
{
    const int player = playerEntityId;
    if (!manager->has<ArtificialIntelligence>(entity))
        return;
    const ArtificialIntelligence& mind = manager->getComponent<ArtificialIntelligence>(entity);
    if (mind.visible.count(static_cast<std::uint32_t>(player)) == 0)
        return;
    // Maps a definition id to the entity playing it; 0 marks a role still open. Several entries
    // for the same id share one role.
    std::map<std::string, int> roles;
    for (const MultiDialogue& entry : dialogue.multiDialogues)
        roles[entry.entity] = 0;
    // Set after the loop, which would otherwise reset the player's role "0" to open.
    roles["0"] = player;
    const std::string own = manager->has<Name>(entity) ? manager->getComponent<Name>(entity).definitionId : "";
    // The entity that starts the talk takes its own role before others of its kind can be cast.
    if (auto role = roles.find(own); role != roles.end())
        role->second = entity;
    auto open = [&] {
        return std::any_of(roles.begin(), roles.end(), [](const auto& role) { return role.second == 0; });
    };
    // Those it has seen, lowest id first, so the casting does not hang on the table's layout.
    std::vector<std::uint32_t> seen;
    for (const auto& [id, minute] : mind.awareness)
        seen.push_back(id);
    std::sort(seen.begin(), seen.end());
    for (std::uint32_t id : seen) {
        if (!open())
            break;
        const int other = static_cast<int>(id);
        if (other == 0 || !manager->has<Name>(other))
            continue;
        // A filled role is not recast: if entities 12 and 40 share a definition id, 12 gets the
        // role and 40 is passed over.
        if (auto role = roles.find(manager->getComponent<Name>(other).definitionId);
            role != roles.end() && role->second == 0)
            role->second = other;
    }
    // The scene is played with a full cast or not at all.
    if (open())
        return;
    std::vector<Said> texts;
    for (const MultiDialogue& entry : dialogue.multiDialogues) {
        const int speaker = roles[entry.entity];
        for (const std::string& text : entry.dialogues)
            texts.push_back({text, speaker, speaker == entity ? player : entity});
    }
    queueLines(texts, entity, LineKind::PlayerDialogue, true);
    // The other participants lose their pending events, so those still to be visited in this
    // update do not start talks of their own over the scene.
    for (const auto& [role, participant] : roles)
        if (participant != player && participant != entity && manager->has<Dialogue>(participant))
            manager->getComponent<Dialogue>(participant).pending.clear();
}

int Talking::update(float elapsedMs)
{
    // The index moves on only when nothing was erased, because erasing shifts the next line into
    // the same place.
    for (std::size_t i = 0; i < lines.size();) {
        SpeechLine& line = lines[i];
        // A line uses up its delay before its duration. The time by which a step overshoots the
        // delay is not taken off the duration.
        if (line.delay > 0.0f) {
            line.delay -= elapsedMs;
        } else {
            line.duration -= elapsedMs;
            if (line.duration <= 0.0f) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        }
        ++i;
    }
    // Most frames nobody has heard anything: one look over the talkers' lists instead of a walk
    // that looks each talker up.
    const auto& talkers = manager->getStorage<Dialogue>().components;
    if (!Kelvane::anyEntry(talkers, [](const Dialogue& d) { return !d.pending.empty(); }))
        return 0;
    const int player = playerEntityId;
    const DialogueDatabase& database = DialogueDatabase::instance();
    for (int entity : manager->view<Dialogue, Position2D>()) {
        Dialogue& dialogue = manager->getComponent<Dialogue>(entity);
        // Nothing heard, nothing said: most of a region's talkers, every frame.
        if (dialogue.pending.empty())
            continue;
        // Position and events are copied, so the work below does not depend on the component
        // staying in place.
        const Position2D position = manager->getComponent<Position2D>(entity);
        const std::vector<DialogueEntry> pending = dialogue.pending;
        // The player answers each event of kinds 7, 8 and 9; other kinds are dropped by the
        // clearing below.
        if (entity == player) {
            for (const DialogueEntry& event : pending)
                if (event.kind == 7 || event.kind == 8 || event.kind == 9)
                    speakPlayerReaction(event, position);
        } else {
            // Definitions are tried in the order of the talker's list, and the first that leads to
            // speech normally ends the search.
            for (const std::string& id : dialogue.dialogueIds) {
                const DialogueDefinition& definition = database.getDialogue(id);
                if (std::none_of(pending.begin(), pending.end(),
                                 [&](const DialogueEntry& event) { return event.kind == definition.trigger; }))
                    continue;
                // A chance of 1 or more takes no roll at all, so it does not advance the random
                // numbers.
                if (definition.chance < 1.0f && Kelvane::randomDouble() > definition.chance)
                    continue;
                // A talker with lines left starts nothing new, and its events are still cleared
                // after the loop.
                if (hasLine(entity))
                    break;
                // When no ally is near enough, the same definition can still fall through to its
                // monologue, player dialogue or scene.
                if (!definition.allyDialogue.empty() && speakAllyDialogue(entity, definition, position))
                    break;
                if (!definition.monologue.empty()) {
                    speakMonologue(entity, definition, position);
                    break;
                }
                if (!definition.playerDialogue.empty()) {
                    speakPlayerDialogue(entity, definition, position);
                    break;
                }
                // No break here: if the scene could not be cast, later definitions get their turn.
                // If it gave this entity a line, the hasLine test stops the next one.
                if (!definition.multiDialogues.empty())
                    speakMultiDialogue(entity, definition, position);
            }
        }
        // The component may have moved while others' events were cleared.
        manager->getComponent<Dialogue>(entity).pending.clear();
    }
    return 0;
}

void Talking::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    const glm::ivec2 tile = GlobalSettings::instance().tileDimensions;
    std::map<int, int> shown;
    RegionMap& map = RegionMap::instance();
    const int player = playerEntityId;
    for (SpeechLine& line : lines) {
        if (line.delay > 0.0f || !manager->has<Position2D>(line.entity))
            continue;
        const Position2D& at = manager->getComponent<Position2D>(line.entity);
        // What is said out of the player's sight is neither shown nor written: a village's shouts stay
        // with those who see them. A line still running when its speaker comes into view is shown then.
        if (line.entity != player && !map.isOpenToBelow(at.grid()))
            continue;
        // Counts the lines already drawn for this speaker, so simultaneous lines stack. With tiles
        // 20 high and a speaker at y 5, the first is placed at 120 and the second at 140.
        const int k = ++shown[line.entity];
        glm::vec2 point((static_cast<float>(at.x) + 0.5f) * static_cast<float>(tile.x),
                        (static_cast<float>(at.y) + static_cast<float>(k)) * static_cast<float>(tile.y));
        // The offset is rolled anew on each draw: 0.75 moves the text by 1.5, and 0.5 leaves it in
        // place.
        if (line.shake) {
            point.x += static_cast<float>(6.0 * Kelvane::randomDouble(jitter) - 3.0);
            point.y += static_cast<float>(6.0 * Kelvane::randomDouble(jitter) - 3.0);
        }
        point += glm::vec2(heightDrawOffset(map.tileHeight(*manager, at.grid(), false), point, camera.view));
        // Mod texts and names are shown as written, never as mark-up.
        Kelvane::TextLabel label(Kelvane::escapeMarkup(line.text), Kelvane::Color(220, 220, 220, 255), 1);
        renderer.drawText(label, point, 190.0f, 0.0f, -100.0f, {-1.0f, -1.0f});
        // Reached only for lines that are drawn, so a line that expires out of sight never enters
        // the logs.
        if (!line.logged) {
            const std::string speaker = manager->has<Name>(line.entity)
                                            ? manager->getComponent<Name>(line.entity).getFullName()
                                            : std::string();
            label.text = Kelvane::escapeMarkup(speaker + ": " + line.text);
            MessageLog::instance().add(label);
            MessageLog::secondaryInstance().add(label);
            line.logged = true;
        }
    }
}
