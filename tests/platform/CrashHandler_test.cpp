/*
 * Crashes child processes on purpose and then checks, from the surviving parent, how each child
 * ended, what it printed and which report it left under logs. Every fixture test works in a
 * temporary folder of its own, which the child inherits as its working directory and where the
 * parent then looks for the report. The handler is installed only inside the children, so the test
 * process keeps its own signal handling.
 */
#include "platform/CrashHandler.h"

#include <cassert>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <vector>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include "Kelvane/app/ThreadPool.h"

namespace fs = std::filesystem;

namespace {

class CrashHandlerTest : public ::testing::Test
{
  protected:
    // The process id and the test's name keep parallel runs and tests out of each other's folders.
    // The working directory belongs to the whole process, so the old one is saved for TearDown,
    // and a folder left over under the same name is removed before use.
    void SetUp() override
    {
        previous_ = fs::current_path();
        folder_ =
            fs::temp_directory_path() / ("tolvren_crash_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::current_path(folder_);
    }

    void TearDown() override
    {
        // Step out of the folder before it is deleted, so that the process is not left in a
        // directory that no longer exists.
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    // Reads the reports relative to the working directory, in no particular order. A missing logs
    // folder means no reports, and other files there, such as test.log, are passed over by the
    // name prefix.
    static std::vector<std::string> reports()
    {
        std::vector<std::string> texts;
        if (!fs::exists("logs"))
            return texts;
        for (const auto& entry : fs::directory_iterator("logs")) {
            if (entry.path().filename().string().rfind("crash_", 0) != 0)
                continue;
            std::ifstream file(entry.path());
            texts.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        return texts;
    }

    // Uses EXPECT since ASSERT cannot be used in a function that returns a value. Without a report
    // it returns an empty text, so the caller's searches fail instead of reading a missing
    // element.
    static std::string onlyReport()
    {
        auto texts = reports();
        EXPECT_EQ(texts.size(), 1u);
        return texts.empty() ? "" : texts.front();
    }

  private:
    fs::path previous_;
    fs::path folder_;
};

// The sanitizers keep their own handlers for some signals: ours reports and then hands over to them,
// so the process may end by the signal or by the sanitizer's exit code.
bool endedAbnormally(int status)
{
    // WEXITSTATUS has a meaning only once WIFEXITED holds. Exit code 0 is refused; code 1 or death
    // by any signal is accepted.
    return (WIFSIGNALED(status)) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

void terminateWithException()
{
    try {
        throw std::runtime_error("Invoked crash on purpose.");
    } catch (...) {
        // Called inside the catch block so that the exception is still the current one, and a
        // terminate handler can read its message.
        std::terminate();
    }
}

void throwWorkerFault()
{
    throw std::runtime_error("worker fault");
}

// A task that lets an exception out ends the process on the worker's thread.
void failOnPoolWorker()
{
    Kelvane::ThreadPool pool(1);
    // noexcept turns the escaping exception into std::terminate on the worker itself, before any
    // caller further up could catch it. The wait holds the main thread here until that ends the
    // process. The lambda's symbol includes the name of the function it is written in, so
    // failOnPoolWorker can appear in the backtrace of a thread that never ran that function.
    pool.push([]() noexcept { throwWorkerFault(); }).wait();
}

void failAssertion()
{
    // volatile keeps the compiler from working out the result of the assertion in advance.
    volatile int value = 1;
    assert(value == 0);
    (void)value;
    std::abort(); // a build without assertions
}

// Named in the report from the program's symbol table.
[[gnu::noinline]] void crashInNamedFrame()
{
    platform::forceCrash();
}

// One way to die: crash runs only in the child, and each text in lines must occur somewhere in the
// report, in any order.
struct CrashCase
{
    const char* name;
    std::function<void()> crash;
    std::vector<const char*> lines;
};

TEST_F(CrashHandlerTest, EveryFatalPathWritesReportAndEndsBySignal)
{
    // The allocation case calls the current new handler directly instead of using up memory, which
    // relies on installCrashHandler having run first in the child. Builds with NDEBUG leave out
    // the assertion case, as assert does nothing there.
    const CrashCase cases[] = {
        {"forceCrash", crashInNamedFrame,
         {"Reason: forced crash", "(the main thread)", "crashInNamedFrame", "(program+0x"}},
        {"abort", [] { std::abort(); }, {"Reason: SIGABRT", "(the main thread)"}},
        {"uncaught exception", terminateWithException, {"Reason: uncaught exception: Invoked crash on purpose."}},
        {"terminate without exception", [] { std::terminate(); }, {"without an active exception"}},
        {"allocation failure", [] { std::get_new_handler()(); }, {"Reason: allocation failure"}},
        {"exception on a pool worker", failOnPoolWorker,
         {"Reason: uncaught exception: worker fault", "(not the main thread)", "failOnPoolWorker"}},
        {"exception on a thread of its own",
         [] { std::thread([] { throwWorkerFault(); }).join(); },
         {"Reason: uncaught exception: worker fault", "(not the main thread)"}},
#ifndef NDEBUG
        {"failed assertion", failAssertion, {"Reason: SIGABRT", "failAssertion"}},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The block runs in a child process, and the last argument is a pattern searched for in
        // its error output. The leading slash in it requires the report's path to be printed in
        // absolute form.
        EXPECT_EXIT(
            {
                platform::installCrashHandler("2.17-full");
                c.crash();
            },
            ::testing::KilledBySignal(SIGABRT), "crash report written to /.*/logs/crash_");
        std::string report = onlyReport();
        EXPECT_NE(report.find("Version: 2.17-full"), std::string::npos) << report;
        EXPECT_NE(report.find("Signal: SIGABRT"), std::string::npos) << report;
        EXPECT_NE(report.find("Backtrace:\n#0 "), std::string::npos) << report;
        for (const char* line : c.lines)
            EXPECT_NE(report.find(line), std::string::npos) << line << " not in:\n" << report;
        // onlyReport expects exactly one file, so each case must clear away its report before the
        // next one runs.
        fs::remove_all("logs");
    }
}

TEST_F(CrashHandlerTest, RaisedFatalSignalsAreReportedThenPassedOn)
{
    const std::pair<int, const char*> cases[] = {{SIGSEGV, "Signal: SIGSEGV"},
                                                 {SIGFPE, "Signal: SIGFPE"},
                                                 {SIGILL, "Signal: SIGILL"},
                                                 {SIGBUS, "Signal: SIGBUS"}};
    // The signals are raised rather than provoked by a real fault, and the end is judged loosely
    // because a sanitizer may turn it into an exit code.
    for (const auto& [signal, line] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EXIT(
            {
                platform::installCrashHandler("2.17-full");
                raise(signal);
            },
            endedAbnormally, "");
        std::string report = onlyReport();
        EXPECT_NE(report.find("Version: 2.17-full"), std::string::npos) << report;
        EXPECT_NE(report.find(line), std::string::npos) << report;
        fs::remove_all("logs");
    }
}

namespace {

// Long past the watchdog, yet bounded, so that a handler without one fails instead of hanging the run.
void neverReturns(int, siginfo_t*, void*)
{
    // 200 sleeps of 100000 microseconds make about 20 seconds. The exit with code 3 after them is
    // not death by SIGSEGV, so the test fails if nothing ends the process earlier.
    for (int i = 0; i < 200; ++i)
        usleep(100000);
    _exit(3);
}

} // namespace

// A handler from before ours (a sanitizer's) may wait for a lock the crashed code held.
TEST_F(CrashHandlerTest, AnEarlierHandlerThatNeverReturnsStillEndsTheProcessBySignal)
{
    // The hanging handler must be set before installCrashHandler, or it would replace ours instead
    // of being the earlier one that ours passes the signal on to. The report has to be announced
    // although that handler never comes back.
    EXPECT_EXIT(
        {
            struct sigaction hanging
            {
            };
            hanging.sa_sigaction = neverReturns;
            hanging.sa_flags = SA_SIGINFO;
            sigemptyset(&hanging.sa_mask);
            sigaction(SIGSEGV, &hanging, nullptr);
            platform::installCrashHandler("2.17-full");
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "crash report written to");
    fs::remove_all("logs");
}

TEST_F(CrashHandlerTest, InvalidMemoryAccessReportsFaultAddress)
{
    // Address 16 appears in the report as 0x10. Reading it from a volatile variable hides the
    // constant from the compiler, so the write stays a real memory access. The newline in the
    // search below keeps a longer number such as 0x100 from matching.
    EXPECT_EXIT(
        {
            platform::installCrashHandler("2.17-full");
            volatile std::uintptr_t address = 16;
            *reinterpret_cast<volatile int*>(address) = 1;
        },
        endedAbnormally, "");
    std::string report = onlyReport();
    EXPECT_NE(report.find("Signal: SIGSEGV"), std::string::npos) << report;
    EXPECT_NE(report.find("Address: 0x10\n"), std::string::npos) << report;
}

// The log's lines still in its buffer reach the file and the report's end, from a whole line on.
TEST_F(CrashHandlerTest, FlushesTheGameLogAndEndsTheReportWithItsLastLines)
{
    // The pattern "%v" writes the bare message, so the log's lines can be compared as they were
    // given. Both the log path and the report folder are relative, and the child moves to "/"
    // before it crashes, so the handler must have settled both places when it was installed.
    EXPECT_EXIT(
        {
            auto logger = spdlog::basic_logger_mt("crash_flush_test", "logs/test.log", true);
            logger->set_pattern("%v");
            for (int line = 0; line < 2000; ++line)
                logger->info("line {} of the run", line);
            logger->error("last words");
            platform::installCrashHandler("2.3-full", "logs/test.log");
            // The folder the process ends in is not where its logs are.
            fs::current_path("/");
            platform::forceCrash();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    std::ifstream log("logs/test.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("last words"), std::string::npos);

    const std::string report = onlyReport();
    // Only the child changed its folder, so the parent's working directory still gives the
    // absolute path expected in the heading.
    const std::size_t tail = report.find("Last lines of " + (fs::current_path() / "logs/test.log").string() + ":\n");
    ASSERT_NE(tail, std::string::npos) << report;
    // The first colon and newline after the heading's start end the heading; adding 2 skips them
    // and leaves only the copied log lines.
    const std::string lines = report.substr(report.find(":\n", tail) + 2);
    EXPECT_EQ(lines.rfind("line ", 0), 0u) << "cut inside a line:\n" << lines.substr(0, 80);
    EXPECT_NE(lines.find("line 1999 of the run\nlast words\n"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("line 0 of the run"), std::string::npos);
}

TEST_F(CrashHandlerTest, KeepsEarlierReportsAndLatestVersionText)
{
    // The two children crash one after the other, perhaps within the same second, and neither
    // report may replace the other. Each installs the handler twice, and the later version text
    // must win.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EXIT(
            {
                platform::installCrashHandler("2.1-full");
                platform::installCrashHandler("2.2-full");
                platform::forceCrash();
            },
            ::testing::KilledBySignal(SIGABRT), "");
    }
    auto texts = reports();
    ASSERT_EQ(texts.size(), 2u);
    for (const auto& report : texts)
        EXPECT_NE(report.find("Version: 2.2-full\n"), std::string::npos) << report;
}

TEST_F(CrashHandlerTest, ForceCrashWithoutHandlerStillEndsProcess)
{
    // Here nothing is installed, so forceCrash has to end the process by itself and no report may
    // appear.
    EXPECT_EXIT(platform::forceCrash(), ::testing::KilledBySignal(SIGABRT), "");
    EXPECT_TRUE(reports().empty());
}

} // namespace
