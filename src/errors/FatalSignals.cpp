/*
 * Installs handlers for five fatal signals. Each handler writes a crash report through a folder
 * descriptor opened in advance, then lets the signal end the process with its default action.
 * Normal code prepares everything the handler reads: the header text, the folder descriptor, the
 * item count and the alternate stack. The values that change are atomics. The report goes to a
 * part file that is synced and then renamed, so the final name only ever holds a finished report.
 */
#include "FatalSignals.h"

#include "SafeFormat.h"
#include "StackWalk.h"
#include "core/files/OwnerOnly.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr const char *kPartName = "CrashReport.txt.part";

// Large enough for the unwinder's cursor and the symbol lookups.
alignas(16) char g_altStack[128 * 1024];
// Always NUL-terminated by InstallFatalSignalHandler; the handler writes up to that NUL.
char g_header[2048];
std::atomic<int> g_folderFd{-1};
std::atomic<int> g_itemCount{-1};
// Thread id of the first thread to enter the handler, or 0 while none has. It is never reset,
// because the process ends after that report.
std::atomic<pid_t> g_handlingThread{0};
std::atomic<bool> g_installed{false};

const char *SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Continues after partial writes and retries interrupted ones. Any other error, or a zero write,
// gives up silently, since a handler has nowhere to report it.
void WriteAll(int fd, const char *text, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= std::size_t(n);
    }
}

void WriteToFd(void *context, const char *text, std::size_t length)
{
    WriteAll(*static_cast<int *>(context), text, length);
}

void WriteText(int fd, const char *text)
{
    WriteAll(fd, text, SafeLength(text));
}

void WriteReport(int fd, int sig, const siginfo_t *info)
{
    WriteText(fd, g_header);
    char line[256];
    SafeBuffer b(line, sizeof line);
    b.text("Signal: ").text(SignalName(sig)).text(" (").number(unsigned(sig)).text("), code ");
    b.signedNumber(info ? info->si_code : 0);
    // An si_code at or below zero means another process sent the signal (kill, raise), so the
    // sender's pid is shown. Otherwise the fault address is shown, except for SIGABRT.
    if (info && info->si_code <= 0)
        b.text(", sent by process ").number(std::uint64_t(info->si_pid));
    else if (info && sig != SIGABRT)
        b.text(", address ").hex(std::uint64_t(reinterpret_cast<std::uintptr_t>(info->si_addr)));
    b.text("\n");
    WriteText(fd, b.c_str());

    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    SafeBuffer t(line, sizeof line);
    // Seconds since 1970 (UTC); the reader turns them into a date.
    t.text("Time: @").signedNumber(now.tv_sec).text("\n");
    t.text("Items: ").signedNumber(g_itemCount.load()).text("\n");
    // On Linux the main thread's thread id equals the process id.
    t.text("Thread: ").text(::syscall(SYS_gettid) == ::getpid() ? "main" : "other").text("\n");
    t.text("Stack trace:\n");
    WriteText(fd, t.c_str());
    WalkStack(WriteToFd, &fd, true);
}

void EndAsTheSignalDemands(int sig)
{
    struct sigaction standard{};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(sig, &standard, nullptr);
    // Blocked while this handler runs: the signal ends the process as soon as the handler returns (a
    // hardware fault also repeats its instruction, which faults again).
    ::raise(sig);
}

void OnFatalSignal(int sig, siginfo_t *info, void *)
{
    const auto self = pid_t(::syscall(SYS_gettid));
    pid_t expected = 0;
    if (!g_handlingThread.compare_exchange_strong(expected, self)) {
        // A fault inside the handler ends at once; another thread waits for the first report to finish.
        if (expected == self) {
            EndAsTheSignalDemands(sig);
            return;
        }
        for (;;)
            ::pause();
    }
    const int errnoBefore = errno;
    const int folder = g_folderFd.load();
    if (folder >= 0) {
        // O_NOFOLLOW refuses a symbolic link at the part file's name, and O_TRUNC drops a part
        // left by an earlier crash.
        const int fd = ::openat(folder, kPartName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                kOwnerFileMode);
        if (fd >= 0) {
            // An older part file may have had looser rights.
            ::fchmod(fd, kOwnerFileMode);
            WriteReport(fd, sig, info);
            ::fsync(fd);
            ::close(fd);
            ::renameat(folder, kPartName, folder, kCrashReportFileName);
        }
    }
    errno = errnoBefore;
    EndAsTheSignalDemands(sig);
}

} // namespace

void InstallFatalSignalHandler(const QByteArray &header)
{
    // Cut to 2047 bytes so the NUL fits. For example, a 3000-byte header keeps its first 2047
    // bytes.
    const QByteArray kept = header.left(qsizetype(sizeof g_header) - 1);
    std::memcpy(g_header, kept.constData(), size_t(kept.size()));
    g_header[kept.size()] = '\0';
    // Every call replaces the header, but only the first call sets up the unwinder, the stack and
    // the handlers.
    if (g_installed.exchange(true))
        return;
    PrepareStackWalk();

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int sig : kFatalSignals)
        ::sigaction(sig, &action, nullptr);
}

void SetCrashReportFolder(const QString &folder)
{
    const int fd = folder.isEmpty()
        ? -1
        : ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // An empty folder or a failed open stores -1, and the handler then writes no report. The new
    // value is in place before the old descriptor is closed.
    const int old = g_folderFd.exchange(fd);
    if (old >= 0)
        ::close(old);
}

void SetCrashReportItemCount(int count)
{
    g_itemCount.store(count);
}
