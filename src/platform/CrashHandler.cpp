#include "platform/CrashHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <new>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include "Kelvane/log/Logger.h"
#include "platform/CrashSymbols.h"

// Everything reached from the signal handler sticks to async-signal-safe calls, except the log flush,
// which runs after the report is on disk and under a watchdog in case a logger's lock is held.

namespace platform {
namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
constexpr int fatalSignalCount = sizeof(fatalSignals) / sizeof(fatalSignals[0]);
constexpr unsigned flushWatchdogSeconds = 3;
// A sanitizer's report symbolises its frames, which takes a while on a busy machine.
constexpr unsigned passOnWatchdogSeconds = 10;
constexpr int largestFrameCount = 64;
// What of the game's log goes into a report: its end, cut back to whole lines.
constexpr std::size_t logTailBytes = 6 * 1024;

struct sigaction previousActions[fatalSignalCount];
std::atomic<bool> armed{false};
char versionText[256];
// Absolute, taken when the handlers are armed: a report lands beside the program whatever folder the
// process is in when it ends. Room for the longest working folder getcwd gives and "/logs", which a
// deep folder would otherwise have cut to another.
char logsFolder[4096 + sizeof("/logs")];
char gameLogPath[4096];
long mainThread = 0;

// Set by the paths that end in SIGABRT on purpose, so the report says why.
char reason[1024];
std::atomic<bool> crashing{false};
thread_local bool ownsCrash = false;
thread_local bool reporting = false;
volatile std::sig_atomic_t watchedSignal = SIGABRT;

alignas(16) char alternateStack[64 * 1024];

// Fixed-size text assembled without allocation.
class ReportText
{
  public:
    void add(const char* text)
    {
        while (*text != '\0' && length_ < sizeof(text_))
            text_[length_++] = *text++;
    }
    void addNumber(unsigned long long value, unsigned base = 10)
    {
        char digits[32];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0);
        if (base == 16)
            add("0x");
        char reversed[2] = {};
        while (count > 0) {
            reversed[0] = digits[--count];
            add(reversed);
        }
    }
    const char* data() const { return text_; }
    size_t size() const { return length_; }
    // Null-terminated copy for calls that take a path.
    const char* terminated()
    {
        text_[length_ < sizeof(text_) ? length_ : sizeof(text_) - 1] = '\0';
        return text_;
    }

  private:
    char text_[2048];
    size_t length_ = 0;
};

void writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= static_cast<size_t>(written);
    }
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV (invalid memory access)";
    case SIGABRT:
        return "SIGABRT (abort)";
    case SIGFPE:
        return "SIGFPE (arithmetic error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    default:
        return "unexpected signal";
    }
}

void copyText(char* target, size_t capacity, const char* first, const char* second = "")
{
    std::snprintf(target, capacity, "%s%s", first, second);
}

// Ends the process with the signal's default action, so the exit status shows the signal.
[[noreturn]] void dieBySignal(int signal)
{
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// Opens "<logs>/crash_<time>.txt"; an earlier report of the same second is kept by adding the process id.
int openReportFile(long long now, ReportText& path)
{
    mkdir(logsFolder, 0755);
    path.add(logsFolder);
    path.add("/crash_");
    path.addNumber(static_cast<unsigned long long>(now));
    ReportText unique = path;
    path.add(".txt");
    int fd = open(path.terminated(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST)
        return fd;
    unique.add("_");
    unique.addNumber(static_cast<unsigned long long>(getpid()));
    unique.add(".txt");
    path = unique;
    return open(path.terminated(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// Frames in the program are named from its symbol table; the libraries' from their exported names.
void writeBacktrace(int fd)
{
    static void* frames[largestFrameCount];
    static FrameName names[largestFrameCount];
    const int frameCount = backtrace(frames, largestFrameCount);
    nameFrames(frames, frameCount, names);
    for (int i = 0; i < frameCount; ++i) {
        ReportText line;
        line.add("#");
        line.addNumber(static_cast<unsigned long long>(i));
        line.add(" ");
        if (!names[i].inProgram) {
            writeAll(fd, line.data(), line.size());
            backtrace_symbols_fd(&frames[i], 1, fd);
            continue;
        }
        if (names[i].name[0] != '\0') {
            line.add(names[i].name);
            line.add("+");
            line.addNumber(names[i].symbolOffset, 16);
            line.add(" ");
        }
        line.add("(program+");
        line.addNumber(names[i].programOffset, 16);
        line.add(")\n");
        writeAll(fd, line.data(), line.size());
    }
}

// Writes the report; `path` receives its name, left empty when it could not be made (the report then
// goes to standard error).
void writeReport(int signal, const siginfo_t* info, ReportText& path)
{
    long long now = static_cast<long long>(time(nullptr));
    ReportText text;
    text.add("Tolvren 2 crash report\nVersion: ");
    text.add(versionText);
    text.add("\nTime: ");
    text.addNumber(static_cast<unsigned long long>(now));
    text.add("\nSignal: ");
    text.add(signalName(signal));
    if (info != nullptr && info->si_code > 0 && signal != SIGABRT) { // a fault, not a raise()
        text.add("\nAddress: ");
        text.addNumber(reinterpret_cast<unsigned long long>(info->si_addr), 16);
    }
    text.add("\nReason: ");
    text.add(reason[0] != '\0' ? reason : signalName(signal));
    const long thread = syscall(SYS_gettid);
    text.add("\nThread: ");
    text.addNumber(static_cast<unsigned long long>(thread));
    text.add(thread == mainThread ? " (the main thread)" : " (not the main thread)");
    text.add("\nBacktrace:\n");

    int fd = openReportFile(now, path);
    if (fd < 0)
        path = ReportText();
    int target = fd >= 0 ? fd : STDERR_FILENO;
    writeAll(target, text.data(), text.size());
    writeBacktrace(target);
    if (fd >= 0)
        close(fd);
}

// The end of the game's log, once it is flushed, from the first whole line on.
void appendLogTail(const ReportText& path)
{
    if (gameLogPath[0] == '\0')
        return;
    ReportText name = path;
    const int report = path.size() > 0 ? open(name.terminated(), O_WRONLY | O_APPEND | O_CLOEXEC) : STDERR_FILENO;
    const int log = open(gameLogPath, O_RDONLY | O_CLOEXEC);
    ReportText title;
    title.add("\nLast lines of ");
    title.add(gameLogPath);
    title.add(":\n");
    if (report >= 0 && log >= 0) {
        static char tail[logTailBytes];
        struct stat status
        {
        };
        const off_t size = fstat(log, &status) == 0 ? status.st_size : 0;
        const off_t start = size > static_cast<off_t>(logTailBytes) ? size - static_cast<off_t>(logTailBytes) : 0;
        ssize_t got = pread(log, tail, logTailBytes, start);
        const char* from = tail;
        if (got > 0 && start > 0) {
            const void* lineEnd = std::memchr(tail, '\n', static_cast<size_t>(got));
            const char* next = lineEnd != nullptr ? static_cast<const char*>(lineEnd) + 1 : tail + got;
            got -= next - tail;
            from = next;
        }
        writeAll(report, title.data(), title.size());
        if (got > 0)
            writeAll(report, from, static_cast<size_t>(got));
    }
    if (log >= 0)
        close(log);
    if (report >= 0 && report != STDERR_FILENO)
        close(report);
}

void onWatchdog(int)
{
    dieBySignal(watchedSignal);
}

// A step of the report that may never return (a lock the crashed code held) ends the process by the
// signal after a few seconds: a crash must not become a hang.
void armWatchdog(int signal, unsigned seconds)
{
    watchedSignal = signal;
    struct sigaction watchdog
    {
    };
    watchdog.sa_handler = onWatchdog;
    sigemptyset(&watchdog.sa_mask);
    sigaction(SIGALRM, &watchdog, nullptr);
    alarm(seconds);
}

void flushLogs(int signal)
{
    armWatchdog(signal, flushWatchdogSeconds);
    try {
        // Ours first, with the counts of repeated lines still waiting; then any other logger.
        Kelvane::flushAllLoggers();
        spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });
    } catch (...) {
    }
    alarm(0);
}

int signalIndex(int signal)
{
    for (int i = 0; i < fatalSignalCount; ++i)
        if (fatalSignals[i] == signal)
            return i;
    return -1;
}

// Hands over to whoever handled the signal before us (the sanitizers do), else the default action.
[[noreturn]] void passOn(int signal, siginfo_t* info, void* context)
{
    int index = signalIndex(signal);
    if (index >= 0) {
        // The sanitizers' own handler allocates; a signal that came in the middle of an allocation
        // leaves it waiting for itself.
        armWatchdog(signal, passOnWatchdogSeconds);
        const struct sigaction& previous = previousActions[index];
        if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr)
            previous.sa_sigaction(signal, info, context);
        else if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL &&
                 previous.sa_handler != SIG_IGN)
            previous.sa_handler(signal);
    }
    dieBySignal(signal);
}

// One thread reports; any other that crashes meanwhile waits for it to end the process.
void claimCrash()
{
    if (ownsCrash)
        return;
    if (crashing.exchange(true)) {
        for (;;)
            pause();
    }
    ownsCrash = true;
}

void onFatalSignal(int signal, siginfo_t* info, void* context)
{
    if (reporting)
        dieBySignal(signal); // faulted while reporting
    claimCrash();
    reporting = true;
    static ReportText path;
    writeReport(signal, info, path);
    flushLogs(signal);
    appendLogTail(path);
    if (path.size() > 0) {
        ReportText notice;
        notice.add("Tolvren 2 crashed; crash report written to ");
        notice.add(path.terminated());
        notice.add("\n");
        writeAll(STDERR_FILENO, notice.data(), notice.size());
    }
    passOn(signal, info, context);
}

[[noreturn]] void crashWithReason(const char* first, const char* second = "")
{
    claimCrash();
    copyText(reason, sizeof(reason), first, second);
    raise(SIGABRT);
    std::abort();
}

void onTerminate()
{
    std::exception_ptr current = std::current_exception();
    if (!current)
        crashWithReason("std::terminate called without an active exception");
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& error) {
        crashWithReason("uncaught exception: ", error.what());
    } catch (...) {
        crashWithReason("uncaught exception of unknown type");
    }
}

void onAllocationFailure()
{
    crashWithReason("allocation failure (operator new)");
}

// A stack overflow needs a stack of its own to report on; keep one that is already there.
void ensureAlternateStack()
{
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
        return;
    stack_t ours{};
    ours.ss_sp = alternateStack;
    ours.ss_size = sizeof(alternateStack);
    sigaltstack(&ours, nullptr);
}

} // namespace

void installCrashHandler(const std::string& versionTextToReport, const std::string& gameLog)
{
    copyText(versionText, sizeof(versionText), versionTextToReport.c_str());
    char folder[4096];
    const bool known = getcwd(folder, sizeof(folder)) != nullptr;
    copyText(logsFolder, sizeof(logsFolder), known ? folder : ".", "/logs");
    gameLogPath[0] = '\0';
    if (!gameLog.empty())
        copyText(gameLogPath, sizeof(gameLogPath), gameLog.front() == '/' || !known ? "" : folder,
                 gameLog.front() == '/' || !known ? gameLog.c_str() : ("/" + gameLog).c_str());
    if (armed.exchange(true))
        return;
    mainThread = syscall(SYS_gettid);
    noteProgramImage();

    // The first backtrace() loads the unwinder, which allocates: do it now, not inside the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);
    ensureAlternateStack();

    for (int i = 0; i < fatalSignalCount; ++i) {
        struct sigaction action
        {
        };
        action.sa_sigaction = onFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(fatalSignals[i], &action, &previousActions[i]);
    }
    std::set_terminate(onTerminate);
    std::set_new_handler(onAllocationFailure);
}

void forceCrash()
{
    crashWithReason("forced crash");
}

} // namespace platform
