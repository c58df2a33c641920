/*
 * Looks pictures up by name in the "graphics" part of the mod's asset list and turns each into a
 * texture or tile sheet. A caller parses the list once with coreShotFile and passes the same JSON
 * to coreShotPicture or coreShotSheet, which find their entry in it and load the file it names
 * through the shared TextureCache. Lookups return references into that JSON, so it must outlive
 * their use.
 */
#pragma once
// The core mod's own pictures for the screens drawn through the real backend: interface images and
// tile sheets read from its "assets.json" by name, as the loader would give them.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/render/TextureCache.h"
#include "Kelvane/render/TileSheet.h"
#include "SourceTree.h"

// Made absolute before any test moves the working folder.
inline const std::filesystem::path kCoreShotModFolder = std::filesystem::absolute(sourceRoot() / "data/mods/core_2");

inline const std::filesystem::path& coreShotMod()
{
    return kCoreShotModFolder;
}

inline nlohmann::json coreShotFile(const std::filesystem::path& relative)
{
    std::ifstream in(coreShotMod() / relative);
    // A file that cannot be opened reads as empty input, on which parse throws.
    return nlohmann::json::parse(in);
}

inline const nlohmann::json& coreShotEntry(const nlohmann::json& graphics, const char* table, const std::string& name)
{
    for (const nlohmann::json& entry : graphics.at(table))
        if (entry.at("name") == name)
            return entry;
    // The failure is recorded without stopping the test, so a reference must still be returned;
    // the static empty object outlives the call.
    ADD_FAILURE() << "the core mod has no picture " << name;
    static const nlohmann::json none = nlohmann::json::object();
    return none;
}

inline Kelvane::Rect coreShotSlicing(const nlohmann::json& cut)
{
    return Kelvane::Rect(cut.at("x").get<float>(), cut.at("y").get<float>(), cut.at("w").get<float>(),
                         cut.at("h").get<float>());
}

inline Kelvane::Texture coreShotPicture(const nlohmann::json& graphics, const std::string& name)
{
    const nlohmann::json& entry = coreShotEntry(graphics, "textures", name);
    Kelvane::Rect slicing;
    // A texture's "slicing" is one rectangle, a tile sheet's a list of them; without one the
    // default Rect is passed on.
    if (const auto cut = entry.find("slicing"); cut != entry.end() && cut->is_object())
        slicing = coreShotSlicing(*cut);
    return Kelvane::TextureCache::getTexture((coreShotMod() / entry.value("file", "")).string(), slicing);
}

inline Kelvane::TileSheet coreShotSheet(const nlohmann::json& graphics, const std::string& name)
{
    const nlohmann::json& entry = coreShotEntry(graphics, "tilesheets", name);
    std::vector<Kelvane::Rect> regions;
    if (const auto cuts = entry.find("slicing"); cuts != entry.end() && cuts->is_array())
        for (const nlohmann::json& cut : *cuts)
            regions.push_back(coreShotSlicing(cut));
    const Kelvane::Texture picture =
        Kelvane::TextureCache::getTexture((coreShotMod() / entry.value("file", "")).string(), Kelvane::Rect());
    // "tiles" is required: for a name not found, at() throws on the empty entry.
    return Kelvane::TileSheet(picture, entry.at("tiles").at(0).get<int>(), entry.at("tiles").at(1).get<int>(), regions);
}
