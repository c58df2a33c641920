#include "Kelvane/io/Files.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/texts/MessageDatabase.h"

void ModLoader::loadMessages(const std::string& modName, const std::string& folder, bool overwrite)
{
    auto log = modLog();
    log->info("*** Loading new messages from mod {}.", modName);
    const std::string path = folder + "/messages.json";
    if (!Kelvane::fileExists(path)) {
        log->info("Missing messages.json file, nothing to load.");
        return;
    }
    // A file that does not parse empties nothing, also for a mod that overwrites.
    if (!readModFile(document, path))
        return;
    MessageDatabase& messages = MessageDatabase::instance();
    messages.document = document;
    try {
        messages.readSections(overwrite);
    } catch (const std::exception& error) {
        // The sections read before the failure keep what they got.
        log->error("Unable to load messages from file {}. Cause: {}", path, error.what());
        return;
    }
    log->info("Messages loaded.");
}
