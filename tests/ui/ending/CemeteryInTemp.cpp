// Summaries drawn by any test of this program write their records into a folder of its own, never into
// the user's cemetery.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "ui/ending/GameEndSummary.h"

namespace {

class CemeteryInTemp : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        cemeteryFolder() = [] { return testCemeteryFolder(); };
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(testCemeteryFolder(), ignored);
    }
    static std::string testCemeteryFolder()
    {
        return (std::filesystem::temp_directory_path() / ("tolvren_ui_cemetery_" + std::to_string(::getpid())))
            .string();
    }
};

[[maybe_unused]] ::testing::Environment* const cemeteryInTemp =
    ::testing::AddGlobalTestEnvironment(new CemeteryInTemp);

} // namespace
