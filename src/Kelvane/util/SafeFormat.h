#pragma once
// Formatting of texts that come from mods ("{} hits {}."). A mod text with a stray brace or a missing
// argument must not stop the game mid-turn: the error is logged once per text and the text is shown
// as written. The same goes for a text that asks for more than a message can hold ("{:>999999999}"):
// widths and precisions are literals of at most kMaxFormatWidth, a text has at most kMaxFormatFields
// replacement fields, and the result is at most kMaxFormattedBytes long. While a frame is drawn
// (between beginFormatFrame and endFormatFrame), the texts formatted add up to at most
// kMaxFormattedBytesPerFrame; past that a text is shown as written, so no set of texts can stall a
// frame. Texts formatted outside a drawing (names, saved texts, the history's tasks) have no such budget.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace Kelvane {

inline constexpr unsigned kMaxFormatWidth = 256;
inline constexpr std::size_t kMaxFormattedBytes = 64 * 1024;
inline constexpr std::size_t kMaxFormatFields = 64;
inline constexpr std::size_t kMaxFormattedBytesPerFrame = 1024 * 1024;

// Starts a new drawing's budget on the calling thread, and ends it.
void beginFormatFrame();
void endFormatFrame();

namespace detail {
void reportFormatError(std::string_view format, const char* reason);

// Why the text's widths, precisions or number of fields are refused, or null when they are within
// bounds. A width taken from an argument is refused too: its value is the game's, not the text's, and
// could be anything.
const char* refusedFormatSpec(std::string_view format);

// Counts `bytes` against the frame's budget; false once the budget is spent.
bool takeFrameFormatBudget(std::size_t bytes);

// fmt reserves the room for padding before it writes it, so a runaway width fails here at once
// instead of after a billion characters.
class CappedFormatBuffer final : public fmt::detail::buffer<char>
{
  public:
    CappedFormatBuffer() { set(firstRoom.data(), firstRoom.size()); }
    std::string text() const { return std::string(data(), size()); }

  private:
    void grow(std::size_t capacity) override;

    std::array<char, 256> firstRoom;
    std::string room;
};
} // namespace detail

template <class... Args> std::string safeFormat(std::string_view format, const Args&... args)
{
    if (const char* reason = detail::refusedFormatSpec(format)) {
        detail::reportFormatError(format, reason);
        return std::string(format);
    }
    try {
        detail::CappedFormatBuffer out;
        fmt::vformat_to(fmt::appender(out), format, fmt::make_format_args(args...));
        if (!detail::takeFrameFormatBudget(out.size())) {
            detail::reportFormatError(format, "the texts of one frame passed 1048576 characters");
            return std::string(format);
        }
        return out.text();
    } catch (const fmt::format_error& error) {
        detail::reportFormatError(format, error.what());
        return std::string(format);
    }
}

} // namespace Kelvane
