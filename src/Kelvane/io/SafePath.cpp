/*
 * Checks relative names as text and builds paths from the parts that pass. confinedNameParts
 * decides what is accepted, confinedPath joins its parts below a base, and removeConfinedFolder
 * deletes only at a path built that way. The file system is not consulted until that deletion.
 */
#include "Kelvane/io/SafePath.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "Kelvane/io/Files.h"

namespace Kelvane {

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool hasDrivePrefix(const std::string& name)
{
    // isalpha needs a value in the unsigned char range, so a negative char is converted first.
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

} // namespace

std::optional<std::vector<std::string>> confinedNameParts(const std::string& name)
{
    if (name.empty() || isSeparator(name[0]) || hasDrivePrefix(name) || name.find('\0') != std::string::npos)
        return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !isSeparator(name[end]))
            ++end;
        std::string part = name.substr(start, end - start);
        // Refused outright, not resolved: "a/../b" fails though it would stay inside the base.
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        start = end + 1;
    }
    if (parts.empty())
        return std::nullopt;
    return parts;
}

std::optional<std::string> confinedPath(const std::string& base, const std::string& name)
{
    const auto parts = confinedNameParts(name);
    if (!parts)
        return std::nullopt;
    std::string relative;
    for (const std::string& part : *parts) {
        if (!relative.empty())
            relative += '/';
        relative += part;
    }
    // An empty base leaves the path relative to the working directory.
    if (base.empty())
        return relative;
    return isSeparator(base.back()) ? base + relative : base + "/" + relative;
}

bool removeConfinedFolder(const std::string& base, const std::string& name)
{
    auto path = confinedPath(base, name);
    if (!path) {
        logError(fmt::format("Refusing to delete {:?} inside {}", name, base));
        return false;
    }
    std::error_code error;
    // remove_all reports a missing path as zero removed without an error, so that case ends in
    // true.
    std::filesystem::remove_all(*path, error);
    if (error) {
        logError(fmt::format("Unable to delete {}, reason: {}", *path, error.message()));
        return false;
    }
    return true;
}

} // namespace Kelvane
