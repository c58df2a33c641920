#include "Kelvane/app/VersionText.h"

#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/util/TextUtils.h"

namespace Kelvane {

std::string readVersionText(const std::string& path)
{
    std::string contents = readLines(path); // opened read-only: an installed game may not write there
    trim(contents);
    return fmt::format("2.{}-full", contents);
}

} // namespace Kelvane
