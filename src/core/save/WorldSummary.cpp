/*
 * Loads a world's summary in stages, each of which must pass before the next: a read capped in
 * bytes, a parse bounded in depth, a check that the root is an object, and a recursive walk over
 * its keys and texts. A failed read returns at once, while later refusals travel as exceptions to
 * the one catch block, which turns them into nullopt and a message naming the file.
 */
#include "core/save/WorldSummary.h"

#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/OutsideJson.h"

namespace {

// An object of texts, numbers and a list of mod names: anything deeper is no summary of ours.
constexpr std::size_t deepestSummaryNesting = 8;

class SummaryRefused : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Throws SummaryRefused at the first text past the limit.
void checkSummaryTexts(const nlohmann::json& value)
{
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (summaryTextLength(text) > longestSummaryText)
            throw SummaryRefused(fmt::format("a text of {} characters, more than {}", summaryTextLength(text),
                                             longestSummaryText));
        return;
    }
    // items() walks arrays too, giving the index as the key, so one loop serves both. The
    // recursion goes no deeper than the nesting limit because the parse has already enforced it.
    if (value.is_structured())
        for (const auto& [key, element] : value.items()) {
            if (summaryTextLength(key) > longestSummaryText)
                throw SummaryRefused(fmt::format("a key of {} characters, more than {}",
                                                 summaryTextLength(key), longestSummaryText));
            checkSummaryTexts(element);
        }
}

} // namespace

std::size_t summaryTextLength(const std::string& text)
{
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. For "é", bytes C3 A9, C3 &
    // C0 is C0 and counts, A9 & C0 is 80 and does not, which gives 1.
    std::size_t characters = 0;
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80 ? 1 : 0;
    return characters;
}

std::optional<nlohmann::json> readWorldSummary(const std::string& worldFolder, std::string& problem,
                                               Kelvane::ConfinedStatus* readStatus)
{
    std::string text;
    const Kelvane::ConfinedResult read =
        Kelvane::readConfinedFile(worldFolder, worldSummaryName, text, largestSummaryBytes);
    // Set before the failure return, so a caller also learns how a failed read ended.
    if (readStatus)
        *readStatus = read.status;
    if (!read) {
        problem = read.reason;
        return std::nullopt;
    }
    try {
        nlohmann::json summary;
        const Kelvane::BoundedJsonResult parsed = Kelvane::parseBoundedJson(text, summary, deepestSummaryNesting);
        if (!parsed.parsed)
            throw SummaryRefused(parsed.error);
        // A parse can succeed and still list keys cut for depth; such a summary is refused, not
        // returned with parts missing.
        if (!parsed.cutKeys.empty())
            throw SummaryRefused(fmt::format("nested more than {} deep at {}", deepestSummaryNesting,
                                             parsed.cutKeys.front()));
        if (!summary.is_object())
            throw SummaryRefused("it holds no object");
        checkSummaryTexts(summary);
        return summary;
    } catch (const std::exception& error) {
        problem = fmt::format("{}/{}: {}", worldFolder, worldSummaryName, error.what());
        return std::nullopt;
    }
}
