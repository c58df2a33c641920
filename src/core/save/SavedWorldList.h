#pragma once
// The world folders of the saves folder as the world list shows them, read without writing a thing:
// every folder there, and every link in a folder's place, is one world, readable or damaged. A damaged
// one is named with what is wrong, so the player sees it and can delete it rather than finding its
// name taken by a world the list does not show.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

enum class WorldFolderDamage {
    None,
    // The world's folder is itself a symbolic link: nothing of a world is reached through one.
    FolderIsLink,
    // The folder cannot be listed.
    FolderUnreadable,
    // A file every save of a world writes is not there.
    FileMissing,
    // "general.json" is no summary of a world: cut, emptied, not JSON, or holding what no save writes.
    SummaryUnreadable,
    // Larger than the game ever writes the file.
    FileTooLarge,
    FileIsLink,
    // A folder or a special file where the file belongs.
    FileNotAFile,
    // The system refused to read it.
    FileUnreadable,
};

struct SavedWorld
{
    std::string folder;
    WorldFolderDamage damage = WorldFolderDamage::None;
    // The file the damage is in; empty for the folder itself.
    std::string file;
    // What was met, with the path, for the log.
    std::string detail;
    // The world's "general.json", an object; when the summary is what is damaged, an empty object.
    nlohmann::json summary = nlohmann::json::object();
};

// In folder-name order. Entries that are plain files are no worlds and are left out.
std::vector<SavedWorld> listSavedWorlds(const std::string& savesFolder);

// The files every save of a world writes: without one of them the world cannot be opened.
const std::vector<std::string>& requiredWorldFiles();
