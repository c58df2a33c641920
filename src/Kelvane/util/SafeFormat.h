#pragma once
// Formatting of texts that come from mods ("{} hits {}."). A mod text with a stray brace or a missing
// argument must not stop the game mid-turn: the error is logged once per text and the text is shown
// as written.

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace Kelvane {

namespace detail {
void reportFormatError(std::string_view format, const char* reason);
}

template <class... Args> std::string safeFormat(std::string_view format, const Args&... args)
{
    try {
        return fmt::vformat(format, fmt::make_format_args(args...));
    } catch (const fmt::format_error& error) {
        detail::reportFormatError(format, error.what());
        return std::string(format);
    }
}

} // namespace Kelvane
