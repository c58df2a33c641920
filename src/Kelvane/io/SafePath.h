#pragma once
// Names that come from outside (mod data, saves, names the player types) never leave their base folder.

#include <optional>
#include <string>
#include <vector>

namespace Kelvane {

// Joins `base` and the untrusted relative `name` with "/" ("\\" in the name counts as a separator too).
// Refused (nullopt): an empty name, an absolute name or one with a drive prefix, any ".." part, a NUL
// byte, and a name made only of "." parts and separators. The check is on the text alone.
std::optional<std::string> confinedPath(const std::string& base, const std::string& name);

// The parts of the untrusted relative `name` ("a//b/./c" gives a, b, c) under confinedPath's rules;
// nullopt for a name it refuses.
std::optional<std::vector<std::string>> confinedNameParts(const std::string& name);

// Deletes the folder `name` inside `base` with all its content. Refuses a name confinedPath refuses;
// false, logged, on refusal or failure. A folder that does not exist counts as deleted.
bool removeConfinedFolder(const std::string& base, const std::string& name);

} // namespace Kelvane
