#pragma once
// The tutorial's progress of a new player (nothing read, nothing waiting) for one test's time, and the
// progress before put back after: the game keeps one progress for the whole run, so a subject read or
// dismissed in one test would stay so in every later one. The fresh progress writes its own file, gone
// afterwards, so no test reads what another wrote.

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "SourceTree.h"
#include "core/Tutorial.h"

class FreshTutorialProgress
{
  public:
    FreshTutorialProgress() : saved(Tutorial::instance())
    {
        std::filesystem::remove(valuesFile);
        Tutorial::instance() = Tutorial((sourceRoot() / "data" / "tutorial.json").string(), valuesFile.string());
    }
    ~FreshTutorialProgress()
    {
        Tutorial::instance() = saved;
        std::error_code ignored;
        std::filesystem::remove(valuesFile, ignored);
    }
    FreshTutorialProgress(const FreshTutorialProgress&) = delete;
    FreshTutorialProgress& operator=(const FreshTutorialProgress&) = delete;

  private:
    static int nextNumber()
    {
        static std::atomic<int> number{0};
        return number++;
    }

    std::filesystem::path valuesFile = std::filesystem::temp_directory_path() /
                                       ("tolvren_tutorial_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(nextNumber()) + ".json");
    Tutorial saved;
};
