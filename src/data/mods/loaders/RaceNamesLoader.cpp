/*
 * Fills the NameLists with the male and female names of every race in the CharacterDatabase, taken
 * from text files with one name per line. The races must be loaded first, as they supply the file
 * names.
 */
#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/NameLists.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"

namespace {

// "Ann\n\nBob" gives "Ann" and "Bob": the empty line is skipped, and the last line needs no line
// break.
std::vector<std::string> nonEmptyLines(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// A list file that gives no name leaves the list an earlier mod gave under that file name.
void readList(NameLists& lists, const std::string& folder, const Race& race, const std::string& fileName,
              std::string_view key)
{
    const auto path =
        modFilePath(folder, fileName, fmt::format("the names.{} of race [{}] {}", key, race.id, race.name));
    if (!path)
        return;
    std::vector<std::string> names = nonEmptyLines(Kelvane::readLines(*path));
    // Lists are stored by file name, so races that name the same file share one list.
    if (!names.empty())
        lists.setList(fileName, std::move(names));
}

} // namespace

void ModLoader::loadRaceNames(NameLists& lists, const std::string& folder)
{
    for (const auto& [id, race] : CharacterDatabase::instance().races) {
        for (auto [fileName, key] :
             {std::pair{&race.maleNamesFile, "male"}, std::pair{&race.femaleNamesFile, "female"}}) {
            if (fileName->empty())
                continue;
            // Caught per file, so one unreadable list does not stop the other names.
            try {
                readList(lists, folder, race, *fileName, key);
            } catch (const std::exception&) {
                modLog()->error("Unable to load {} file with names for race [{}] {}.", *fileName, id,
                                race.name);
            }
        }
    }
}
