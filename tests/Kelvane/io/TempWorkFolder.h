/*
 * Gives a test its own working folder, and helpers that write and read whole files by relative
 * path. The working folder belongs to the whole process, so threads share it, and nested objects
 * have to end in the reverse order of their making to restore it properly.
 */
#pragma once
// A fresh folder made the working folder for one test, removed with everything in it afterwards.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

class TempWorkFolder
{
  public:
    TempWorkFolder()
        : previous(std::filesystem::current_path()),
          path(std::filesystem::temp_directory_path() /
               ("kelvane_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++)))
    {
        // Clears what an earlier process with the same id may have left; the counter keeps objects
        // of one process apart.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
    }

    ~TempWorkFolder()
    {
        std::error_code ignored;
        // Leaves the folder before deleting it. The error codes keep the destructor from throwing.
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(path, ignored);
    }

    TempWorkFolder(const TempWorkFolder&) = delete;
    TempWorkFolder& operator=(const TempWorkFolder&) = delete;

    const std::filesystem::path& root() const { return path; }

  private:
    static std::atomic<int>& counter()
    {
        static std::atomic<int> value{0};
        return value;
    }

    std::filesystem::path previous;
    std::filesystem::path path;
};

// Small file helpers for test set-up, relative to the working folder.
inline void writeTestFile(const std::filesystem::path& path, const std::string& text)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the text is in the file on
    // return. Binary mode keeps line ends as given.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readTestFile(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as an empty string, so comparing with "" does not prove
    // that it exists.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
