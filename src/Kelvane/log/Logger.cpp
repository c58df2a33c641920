/*
 * Forwards logger requests and flushes to one shared registry, built on the first such call, while
 * escapeControlCharacters works alone and has to be called on a text before it is logged.
 */
#include "Kelvane/log/Logger.h"

#include "Kelvane/log/LoggerRegistry.h"

namespace Kelvane {

namespace {

LoggerRegistry& registry()
{
    static LoggerRegistry instance;
    return instance;
}

} // namespace

std::shared_ptr<spdlog::logger> getLogger(const std::string& name, bool enabled)
{
    return registry().get(name, enabled);
}

std::shared_ptr<spdlog::logger> getNamedLogger(const std::string& name, std::size_t rollBytes)
{
    return registry().peek(name, rollBytes);
}

std::string escapeControlCharacters(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Doubled, so a backslash followed by n in the text stays distinct from an escaped line
        // feed.
        if (c == '\\') {
            escaped += "\\\\";
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            escaped += "\\x";
            escaped += hex[byte >> 4];
            escaped += hex[byte & 0x0f];
        } else {
            // Bytes from 0x80 up also land here unchanged, which keeps UTF-8 intact.
            escaped += c;
        }
    }
    return escaped;
}

void flushAllLoggers()
{
    registry().flushAll();
}

} // namespace Kelvane
