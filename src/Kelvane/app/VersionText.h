#pragma once
// The version text of crash reports: "2.{}-full" around the contents of "version.txt".

#include <string>

namespace Kelvane {

// Only the ends of the file's text are trimmed; a missing or unreadable file gives "2.-full".
std::string readVersionText(const std::string& path);

} // namespace Kelvane
