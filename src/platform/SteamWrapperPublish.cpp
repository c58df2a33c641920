// Publishing a mod folder as a workshop item. The mod's "mod.json" is the user's own file and is
// uploaded whole as the item's public metadata.

#include <filesystem>

#include <fmt/format.h>

#include "Kelvane/io/SafePath.h"
#include "Kelvane/log/Logger.h"
#include "platform/SteamWrapper.h"

using nlohmann::json;

namespace Kelvane {

namespace {

// A missing key and a value of another type both give "", so a mod.json with odd contents neither
// throws here nor stops the publish.
std::string textOf(const json& mod, const char* key)
{
    auto found = mod.find(key);
    return found != mod.end() && found->is_string() ? found->get<std::string>() : "";
}

// No exception out of a folder that cannot be looked at.
bool pathExists(const std::string& path)
{
    // The overload that takes an error code returns false where the plain one would throw.
    std::error_code ignored;
    return !path.empty() && std::filesystem::exists(path, ignored);
}

void logStep(bool accepted, const char* done, const char* failed)
{
    if (accepted)
        getLogger("")->info(done);
    else
        getLogger("")->error(failed);
}

} // namespace

// Chooses the workshop item an update goes to. An id stored in the mod wins over createdItemId,
// which serves only while the key is absent. A key that is present but unusable is refused instead
// of falling back, so the update cannot land on an item the mod did not name.
bool SteamWrapper::publishedIdOf(const json& mod, std::uint64_t& id) const
{
    auto found = mod.find("steam_publish_id");
    if (found == mod.end()) {
        id = createdItemId;
    } else if (found->is_number_unsigned() ||
               (found->is_number_integer() && found->get<std::int64_t>() >= 0)) {
        // The JSON library keeps signed and unsigned integers apart, and a non-negative number of
        // either kind is accepted. So 42 passes, while -42, 42.0 and "42" end in the error below.
        id = found->get<std::uint64_t>();
    } else {
        getLogger("errors.log")
            ->error("Steam workshop: Unable to update mod {}: its \"steam_publish_id\" is not a workshop "
                    "item id.",
                    textOf(mod, "name"));
        return false;
    }
    // Writing 0 back would keep the mods screen from ever creating the item.
    if (id == 0) {
        getLogger("errors.log")
            ->error("Steam workshop: Unable to update mod {}: it has no workshop item yet.",
                    textOf(mod, "name"));
        return false;
    }
    return true;
}

bool SteamWrapper::updateWorkshopItem(json& mod, const std::string& modFolder)
{
    if (!workshopReady())
        return false;
    if (!mod.is_object()) {
        getLogger("errors.log")
            ->error("Steam workshop: Unable to update a mod whose mod.json is not an object.");
        return false;
    }
    std::uint64_t id = 0;
    if (!publishedIdOf(mod, id))
        return false;
    // The setters below all write to the update this handle names, so it has to be opened before
    // them.
    updateHandle = client.startItemUpdate(appId(), id);
    // Stored before the dump below, so the uploaded metadata carries the id too. Only the object
    // in memory changes here; writing it to disk is left to the caller.
    mod["steam_publish_id"] = id;
    setItemTexts(mod);
    setItemContent(modFolder);
    // With -1 the JSON comes out on one line. The replace handler swaps invalid UTF-8 for the
    // replacement character; the default one would throw in the middle of the update.
    logStep(client.setItemMetadata(updateHandle, mod.dump(-1, ' ', false, json::error_handler_t::replace)),
            "Steam workshop: Item metadata set.", "Steam workshop: Unable to set item metadata.");
    setItemPreview(mod, modFolder);
    // A setter that failed above has only been logged, so the submit still goes out with whatever
    // was accepted.
    await(itemUpdated, client.submitItemUpdate(updateHandle, ""), &SteamWrapper::onItemUpdated);
    return true;
}

void SteamWrapper::setItemTexts(const json& mod)
{
    logStep(client.setItemTitle(updateHandle, textOf(mod, "name")), "Steam workshop: Item title set.",
            "Steam workshop: Unable to set item title.");
    logStep(client.setItemDescription(updateHandle, textOf(mod, "description")),
            "Steam workshop: Item description set.", "Steam workshop: Unable to set item description.");
}

void SteamWrapper::setItemContent(const std::string& modFolder)
{
    // The early return skips only the content; the caller goes on with metadata and preview.
    if (!pathExists(modFolder)) {
        getLogger("")->error("Steam workshop: Unable to set content directory, path {} is incorrect.",
                             modFolder);
        return;
    }
    logStep(client.setItemContent(updateHandle, modFolder), "Steam workshop: Item content set.",
            "Steam workshop: Unable to set item content.");
}

// The preview must lie inside the mod folder, or a crafted "thumbnail" could publish any file.
void SteamWrapper::setItemPreview(const json& mod, const std::string& modFolder)
{
    // A mod without a thumbnail, or with an empty name, is normal and passes without a log line;
    // only a wrong type or an unusable path is reported.
    auto thumbnail = mod.find("thumbnail");
    if (thumbnail == mod.end())
        return;
    if (!thumbnail->is_string()) {
        getLogger("errors.log")
            ->error("Steam workshop: \"thumbnail\" of mod {} is not a file name; no preview is set.",
                    textOf(mod, "name"));
        return;
    }
    const std::string& name = thumbnail->get_ref<const std::string&>();
    if (name.empty())
        return;
    // Used for the log text only. The path that is checked and handed to the store is the confined
    // one.
    std::string previewPath = fmt::format("{}/{}", modFolder, name);
    std::optional<std::string> confined = confinedPath(modFolder, name);
    if (!confined || !pathExists(*confined)) {
        getLogger("")->error("Steam workshop: Unable to set thumbnail, path {} appears invalid.",
                             previewPath);
        return;
    }
    logStep(client.setItemPreview(updateHandle, *confined), "Steam workshop: Item preview set.",
            "Steam workshop: Unable to set item preview.");
}

} // namespace Kelvane
