// Thousands of inputs a second: their log lines would take most of the time and fill the folder the
// fuzzer runs in. Every fuzz target links this file.

#include <spdlog/spdlog.h>

#include "Kelvane/log/Logger.h"

namespace {

const bool logsSilenced = [] {
    Kelvane::getLogger("errors.log");
    spdlog::set_level(spdlog::level::off);
    return true;
}();

} // namespace
