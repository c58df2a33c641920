/*
 * Loads the maps of a mod's "building_maps" folder into the BuildingRegistry. A map is the first
 * line of its file: it is read up to a size bound, parsed, costed against the staged entities and
 * stored under its key. Files that cannot be opened, are too long or do not parse are also noted
 * as unread, while one with another ending is just skipped with a warning.
 */
#include <fstream>
#include <string_view>

#include "Kelvane/io/Files.h"
#include "data/history/BuildingRegistry.h"
#include "data/locations/BuildingMapCost.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"

namespace {

// Our largest maps are a few kilobytes; the bound keeps a damaged or foreign file from being read whole.
constexpr std::size_t maxMapLineBytes = std::size_t(8) << 20;

// The file's first line without its line feed; nothing when it runs past the bound.
std::optional<std::string> readFirstLine(std::istream& stream)
{
    std::string line;
    char buffer[4096];
    // The last block of a file is usually shorter than the buffer; read then reports failure
    // although bytes arrived, so gcount decides whether there is something left to handle.
    while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) {
        const std::string_view chunk(buffer, static_cast<std::size_t>(stream.gcount()));
        const std::size_t end = chunk.find('\n');
        // Without a line feed in the block, end is npos and substr takes the whole block.
        line.append(chunk.substr(0, end));
        // Tested after every block, so the line never grows beyond the bound of 8,388,608 bytes by
        // more than one block of 4096.
        if (line.size() > maxMapLineBytes)
            return std::nullopt;
        if (end != std::string_view::npos)
            break;
    }
    return line;
}

// Compares the last four characters, without the dot and with regard to case: "fort.smap" and
// "fortsmap" pass, "fort.SMAP" does not.
bool hasMapEnding(const std::string& path)
{
    return path.size() >= 4 && path.compare(path.size() - 4, 4, "smap") == 0;
}

} // namespace

void ModLoader::loadBuildingMaps(const std::string& modName, const std::string& folder)
{
    auto log = modLog();
    log->info("*** Loading building maps from mod {}.", modName);
    const std::vector<std::string> entries = listModFolder(folder + "/building_maps");
    log->info("Found {} building maps to load.", entries.size());
    for (const std::string& path : entries) {
        log->info("--- Loading building map from {}", path);
        if (!hasMapEnding(path)) {
            log->warn("File {} has wrong file extension, skipping.", path);
            continue;
        }
        // Its parse sets every field: no grid is made for it beforehand.
        BuildingMap map(0, 0);
        std::ifstream stream;
        // Binary mode translates no line ends, so a carriage return before the line feed reaches
        // the parser as part of the line.
        Kelvane::openInputFile(path, stream, std::ios::binary);
        if (!stream.good()) {
            log->warn("Invalid file {}, skipping.", path);
            noteUnreadModFile(path);
            continue;
        }
        const std::optional<std::string> line = readFirstLine(stream);
        if (!line) {
            log->error(
                "Unable to load building map from file {}. Cause: its first line is longer than {} bytes",
                path, maxMapLineBytes);
            noteUnreadModFile(path);
            continue;
        }
        try {
            map.parse(*line);
        } catch (const BuildingMapError& error) {
            log->error("Unable to load building map from file {}. Cause: {}", path, error.what());
            noteUnreadModFile(path);
            continue;
        }
        map.fileName = Kelvane::fileStem(path);
        // Needs the parsed map, and the staged entities of the load, so it cannot move ahead of
        // the parse.
        computeBuildingMapCost(map, stagedEntities);
        BuildingRegistry::instance().buildingMaps.insert_or_assign(map.key, std::move(map));
    }
}
