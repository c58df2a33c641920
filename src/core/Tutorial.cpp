/*
 * Keeps the tutorial's subjects and the user's progress as JSON and mirrors the progress in a set
 * and a map keyed by number. The constructor reads both files, and load then translates the string
 * keys into ids and fills the tables. After that the tables lead: each change ends in save, which
 * copies them back into the JSON and writes the file. load has to run before the first change,
 * because save writes a subject missing from the read map as unread.
 */
#include "core/Tutorial.h"

#include <array>
#include <exception>
#include <filesystem>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/io/Json.h"
#include "Kelvane/io/OutsideJson.h"
#include "Kelvane/io/UserFolders.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"

namespace {

constexpr int tutorialNoticeSound = 46;

// The index is the subject's id, and 0 is the answer for an unknown key. The values file stores
// keys, so reordering the table would not harm it, but would change the meaning of the ids callers
// pass.
constexpr std::array<const char*, 21> tutorialSubjectKeys = {
    "",          "welcome",     "welcome_demo", "movement", "looking", "pickup",   "inventory",      "nearby",
    "combat",    "health",      "stamina",      "fatigue",  "sight",   "building", "creating_items", "hunger",
    "world_map", "leveling_up", "scoring",      "crime",    "aging"};

std::string tutorialText(const nlohmann::json& entry, const char* key)
{
    // An entry of the wrong shape gives an empty text instead of a JSON exception.
    if (!entry.is_object())
        return {};
    const auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

} // namespace

Tutorial& Tutorial::instance()
{
    static Tutorial tutorial("data/tutorial.json", getTutorialValuesPath());
    return tutorial;
}

Tutorial::Tutorial(std::string subjectsPath, std::string valuesFile) : valuesPath(std::move(valuesFile))
{
    Kelvane::readJsonFile(subjects, subjectsPath);
    // With an unusable subjects file the loops over it simply find nothing.
    if (!subjects.is_object())
        subjects = nlohmann::json::object();
    if (!Kelvane::fileExists(valuesPath)) {
        resetValues();
        return;
    }
    // A failed read, a parse error and a wrong top-level kind all end in the catch below, which
    // starts the progress afresh.
    try {
        const std::filesystem::path file(valuesPath);
        std::string text;
        if (Kelvane::ConfinedResult read = Kelvane::readConfinedFile(
                file.parent_path().string(), file.filename().string(), text, Kelvane::largestOutsideJson);
            !read)
            throw std::runtime_error(read.reason);
        if (Kelvane::BoundedJsonResult parsed = Kelvane::parseBoundedJson(text, values); !parsed.parsed)
            throw std::runtime_error(parsed.error);
        if (!values.is_object())
            throw std::runtime_error("it holds no object");
    } catch (const std::exception& error) {
        Kelvane::getLogger("errors.log")
            ->error("Unable to load tutorial values, resetting. Cause: {}", error.what());
        resetValues();
        return;
    }
    // Subjects that the values file does not know yet, such as ones added to the data since it was
    // written, start unread.
    for (const auto& [key, entry] : subjects.items())
        if (!values.contains(key))
            values[key] = false;
}

void Tutorial::resetValues()
{
    values = nlohmann::json::object();
    values["active_subjects"] = nullptr;
    for (const auto& [key, entry] : subjects.items())
        values[key] = false;
    save();
}

void Tutorial::load()
{
    if (loaded)
        return;
    titles.clear();
    descriptions.clear();
    // A reset in the constructor has already put entries here through save, and emplace below
    // would not replace them.
    read.clear();
    for (const auto& [key, entry] : subjects.items()) {
        const int id = subjectId(key);
        titles.emplace(id, tutorialText(entry, "title"));
        descriptions.emplace(id, tutorialText(entry, "description"));
    }
    for (const auto& [key, value] : values.items()) {
        if (key == "active_subjects") {
            if (!value.is_array())
                continue;
            for (const nlohmann::json& subject : value)
                if (subject.is_string())
                    if (const int id = subjectId(subject.get<std::string>()); id != 0)
                        active.insert(id);
            continue;
        }
        // A flag of another kind counts as unread.
        read.emplace(subjectId(key), value.is_boolean() && value.get<bool>());
    }
    loaded = true;
}

bool Tutorial::isRead(int subject) const
{
    const auto found = read.find(subject);
    return found != read.end() && found->second;
}

bool Tutorial::activateSubject(int subject, bool silent)
{
    // Looking up an unknown subject adds it as unread, so dismissAll reaches it later. A read
    // subject is refused before the insert, and the insert itself refuses one that already waits.
    if (read[subject] || !active.insert(subject).second)
        return false;
    if (!silent)
        AssetRegistry::instance().playSoundAtVolume(tutorialNoticeSound,
                                                    GlobalSettings::instance().getEffectsVolume(), 0);
    save();
    return true;
}

void Tutorial::markRead(int subject)
{
    read[subject] = true;
    active.erase(subject);
    save();
}

void Tutorial::dismissAll()
{
    active.clear();
    for (auto& [id, flag] : read)
        flag = true;
    save();
}

bool Tutorial::save()
{
    try {
        for (auto& [key, value] : values.items())
            if (key != "active_subjects")
                value = read[subjectId(key)];
        // Left null when nothing was ever active, as a fresh file has it.
        nlohmann::json& list = values["active_subjects"];
        // clear keeps the kind of value: an array becomes empty and null stays null until
        // push_back turns it into an array.
        list.clear();
        for (int id : active)
            list.push_back(subjectKey(id));
        if (Kelvane::writeJsonFile(values, valuesPath))
            return true;
        // Thrown so that a failed write takes the same logged way out as a JSON error.
        throw std::runtime_error("the values file could not be written");
    } catch (const std::exception& error) {
        Kelvane::getLogger("errors.log")->critical("Unable to save tutorial data: {}", error.what());
        return false;
    }
}

int Tutorial::subjectId(const std::string& key)
{
    for (std::size_t id = 1; id < tutorialSubjectKeys.size(); ++id)
        if (key == tutorialSubjectKeys[id])
            return static_cast<int>(id);
    return 0;
}

std::string Tutorial::subjectKey(int id)
{
    return id > 0 && id < static_cast<int>(tutorialSubjectKeys.size())
               ? tutorialSubjectKeys[static_cast<std::size_t>(id)]
               : std::string();
}
