/*
 * Checks the executable's folder and the debugger detection against the running test process
 * itself, so the program must be named platform_tests and must not run under a debugger.
 */
#include "platform/SystemServices.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(SystemServices, ExecutableFolderHoldsThisProgram)
{
    std::string folder = platform::executableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(folder + "platform_tests"));
}

TEST(SystemServices, DebuggerSeenOnlyWhenTraced)
{
    EXPECT_FALSE(platform::isDebuggerPresent());

    // A child that asks to be traced by us sees a tracer.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // This makes the parent the tracer. Exit codes carry the outcome: 0 seen, 1 not seen, 2
        // tracing refused. _exit skips the exit handlers copied from the parent.
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(2);
        _exit(platform::isDebuggerPresent() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "tracing is not allowed here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
