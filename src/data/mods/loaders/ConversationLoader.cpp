/*
 * Loads a mod's conversations.json into the shared ConversationDatabase. Each entry of the
 * "conversations" array is turned into a Conversation and added at once, with no staging in
 * between. A bad entry is logged and skipped while those before and after it still count.
 */
#include <memory>

#include "Kelvane/io/Files.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/mods/loaders/LoaderHelpers.h"
#include "data/social/ConversationDatabase.h"

using nlohmann::json;

namespace {

// The id and type are read without a fallback; the other members may be left out. It returns a
// finished object or throws, so a half-read conversation never reaches the database.
std::shared_ptr<Conversation> readConversation(const json& object)
{
    auto conversation = std::make_shared<Conversation>();
    conversation->id = readText(object, "id");
    conversation->type = conversationTypeFromName(readText(object, "type"));
    // readIdList is called without a fallback, so the member is looked for first; when absent, the
    // list keeps its default. The same goes for player_race below.
    if (presentMember(object, "entities"))
        conversation->entities = readIdList(object, "entities");
    conversation->npcSex = readInt(object, "npc_sex", 0);
    conversation->playerSex = readInt(object, "player_sex", 0);
    if (presentMember(object, "player_race"))
        conversation->playerRaces = readIdList(object, "player_race");
    conversation->times = timesOfDayFromNames(readTextList(object, "time", {}));
    conversation->text = readText(object, "text", "");
    conversation->answerPositive = readText(object, "answer_positive", "");
    conversation->answerNegative = readText(object, "answer_negative", "");
    conversation->options = readTextList(object, "options", {});
    return conversation;
}

// A text id as it is; an id that is no text cannot name the conversation.
std::string conversationIdText(const json& entry)
{
    // Called while an error is being reported, so the type is tested before get, which would throw
    // on a value that is no text.
    const json* id = findMember(entry, "id");
    return id && id->is_string() ? id->get<std::string>() : std::string();
}

} // namespace

void ModLoader::loadConversations(const std::string& modName, const std::string& folder)
{
    const std::string path = folder + "/conversations.json";
    if (!Kelvane::fileExists(path))
        return;
    auto log = modLog();
    log->info("*** Loading conversations from mod {}.", modName);
    if (!readModFile(document, path))
        return;
    const json* conversations = presentMember(document, "conversations");
    if (!document.is_object() || (conversations && !conversations->is_array())) {
        logUnableToLoad("conversations", path,
                        "conversations: expected an array inside an object, found " +
                            jsonValueText(document));
        // Skips the loop but not the closing log line. An object without a "conversations" member
        // ends the same way, with nothing added and no error.
        conversations = nullptr;
    }
    if (conversations) {
        for (const json& entry : *conversations) {
            try {
                ConversationDatabase::instance().addConversation(readConversation(entry));
            } catch (const DataReadError& error) {
                log->error("Unable to load conversation id {} from file {}. Cause: {}",
                           conversationIdText(entry), path, error.what());
            }
        }
    }
    log->info("Conversations loaded.");
}
