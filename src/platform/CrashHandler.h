#pragma once
// Our stand-in for a crash reporter: fatal signals and std::terminate flush the logs and
// write a report under "logs/" (nothing is uploaded).

#include <string>

namespace platform {

// Arms the handlers. `versionText` ("2.{}-full") goes into every report.
void installCrashHandler(const std::string& versionText);

// Ends the process through the crash handler, as an unrecoverable fault does.
[[noreturn]] void forceCrash();

} // namespace platform
