#include <array>
#include <filesystem>
#include <string_view>

#include "Kelvane/io/Files.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/skills/SkillDatabase.h"

using nlohmann::json;

namespace {

// The reward keys in the order a reward is read by; only the first one present counts.
constexpr std::array<std::string_view, 6> rewardKeys{"passive", "production_action", "action", "ability",
                                                     "recipe",  "amplifier"};

bool isIdKey(std::string_view key)
{
    return key == "production_action" || key == "ability" || key == "recipe";
}

// Brings a milestone file to the form the game writes: numeric reward ids become their decimal
// texts, and the keys every milestone has are there (null when the file lacked them, so the author
// sees what is missing).
void normaliseMilestone(json& file)
{
    for (const char* key : {"id", "name", "skill_id", "rewards"}) {
        if (!file.contains(key))
            file[key] = nullptr;
    }
    json& rewards = file["rewards"];
    if (!rewards.is_array())
        return;
    for (json& reward : rewards) {
        if (!reward.is_object())
            continue;
        for (std::string_view key : rewardKeys) {
            auto value = reward.find(std::string(key));
            if (value == reward.end())
                continue;
            if (isIdKey(key) && value->is_number()) {
                try {
                    *value = jsonId(*value, key);
                } catch (const DataReadError&) {
                    // Left as it is: reading the milestone reports it.
                }
            }
            break;
        }
    }
}

std::string milestoneName(const json& file)
{
    const json* name = findMember(file, "name");
    return name && name->is_string() ? name->get<std::string>() : jsonValueText(name ? *name : json());
}

// The file is written back in the normalised form whether or not the milestone loaded, but only when
// it parsed and only when the text changes.
void loadMilestoneFile(json& document, const std::string& path)
{
    auto log = modLog();
    log->info("--- Loading milestone from {}.", path);
    if (!readModFile(document, path))
        return;
    if (!document.is_object()) {
        logUnableToLoad("milestone", path, "the file must hold one object, not " + jsonValueText(document));
        return;
    }
    normaliseMilestone(document);
    try {
        SkillDatabase::instance().setMilestone(readMilestone(document));
    } catch (const std::exception& error) {
        log->error("Unable to load milestone {} from file {}. Cause: {}", milestoneName(document), path,
                   error.what());
    }
    const std::string text = tabIndentedJson(document);
    std::string current;
    if (!Kelvane::readFile(path, current) || current != text)
        writeBackModFile(ParsedModFile{path, document}, text);
}

} // namespace

void ModLoader::loadMilestones(const std::string& modName, const std::string& folder)
{
    auto log = modLog();
    log->info("*** Loading milestones.");
    const std::string milestones = folder + "/milestones";
    if (!Kelvane::fileExists(milestones)) {
        log->info("Missing milestones directory, nothing to load.");
        return;
    }
    const std::vector<std::string> groups = listModFolder(milestones);
    log->info("Found {} milestone groups to load from mod {}.", groups.size(), modName);
    for (const std::string& group : groups) {
        if (!std::filesystem::is_directory(group)) {
            log->error("{} is not a directory. Milestones need to be grouped in folders, make sure your mod "
                       "milestones directory has the same structure as in core_2.",
                       group);
            continue;
        }
        const std::vector<std::string> files = listModFolder(group);
        log->info("Found {} milestones in group {}.", files.size(), group);
        for (const std::string& path : files)
            loadMilestoneFile(document, path);
    }
    log->info("Milestone loaded.");
}
