#pragma once
// A procedural map setting as the file a mod's "procedural_maps" folder holds: "<id>_<name>.json", the
// record in one canonical text (keys in byte order, a tab per level, no final line break), written
// whole in one step. The file that held the record before goes only once the new one is in place.

#include <cstddef>
#include <optional>
#include <string>

struct ProceduralMapSettings;

// Message texts of the editor's notices.
namespace ProceduralEditorText {
enum : int { NeedsName = 725, NoMod = 726, BadPair = 727, WriteFailed = 728, ChangedOutside = 824 };
}

inline constexpr std::size_t kSettingsNameLimit = 48;
inline constexpr int kHillSizeLimit = 30000;
inline constexpr int kAmountLimit = 500;

// The name as a name box keeps it: at most kSettingsNameLimit characters, a character never cut in two.
std::string cutSettingsName(const std::string& text);

// "<id>_<name in file-name form>", or empty when nothing of the name is left for the file.
std::string settingsFileStem(int id, const std::string& name);

std::string settingsText(const ProceduralMapSettings& settings);

struct SettingsWrite
{
    bool written = false;
    // For the log and the notice; empty when written.
    std::string reason;
};

// The text of the record's file in `modName` when it no longer holds `known` (what the editor opened or
// last wrote there): another program changed it. Nothing when it holds `known`, is gone or is another mod's.
std::optional<std::string> settingsChangedOutside(const std::string& modsFolder, const std::string& modName,
                                                  const ProceduralMapSettings& known);

// Writes the record (id above 0) into the mod's folder, which is made when missing, and then removes
// the file it came from in that mod when that file still holds this id. On success the record knows its
// new file; on failure nothing changed on disk.
SettingsWrite writeSettingsFile(const std::string& modsFolder, const std::string& modName,
                                ProceduralMapSettings& settings);
