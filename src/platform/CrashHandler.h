#pragma once
// Our stand-in for a crash reporter: fatal signals (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL), and with
// them abort, failed assertions and std::terminate (an uncaught exception on any thread), write a report
// under "logs/" and flush the logs before the process ends (nothing is uploaded). The report holds the
// signal and why, the thread, the backtrace (the program's own frames named from its symbol table when
// it has one), the version and the last lines of the game's log.

#include <string>

namespace platform {

// Arms the handlers, whoever traces the process: a debugger still sees every signal before they do.
// `versionText` ("2.{}-full") goes into every report, and so do the last lines of `gameLog`; both
// "logs/" and a relative `gameLog` are taken in the current folder, as it is now.
void installCrashHandler(const std::string& versionText, const std::string& gameLog = "logs/errors.log");

// Ends the process through the crash handler, as an unrecoverable fault does.
[[noreturn]] void forceCrash();

} // namespace platform
