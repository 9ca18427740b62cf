/*
 * Turns a fatal signal into a dump file and a started reporter, then lets the same signal end the
 * process. The setters keep their values in inputs, and publish() turns these into a Prepared of
 * plain bytes and pointers. crashDumpFilter takes that copy from current and hands it to logLine
 * and startReporter. The helpers below publish() work on stack buffers and raw descriptors, since
 * the heap may be damaged when they run.
 */
#include "platform/CrashHandler.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

const int handledSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the handler reads: built on the GUI thread, never changed once
// published.
struct Prepared {
    std::string dumpFolder;
    std::string logFile;
    std::vector<std::string> command; // reporter program, then its arguments
    std::vector<char*> argv;          // command, the dump path slot, NULL
    long utcOffset = 0;
};

// The GUI thread's inputs to the next Prepared.
struct Inputs {
    QString dumpFolder;
    QString reporterProgram;
    QStringList arguments;
    QString logFile;
};
Inputs inputs;

std::atomic<const Prepared*> current{nullptr};
std::atomic<bool> crashing{false};
std::atomic_flag entered = ATOMIC_FLAG_INIT;
// Static, so that publish() can put its address into argv before any crash; the handler fills in
// the text later.
char dumpPath[4096];
alignas(16) char alternateStack[1 << 16];

long currentUtcOffset()
{
    const std::time_t now = std::time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local))
        return 0;
    // Seconds east of UTC, so 3600 for a zone one hour ahead.
    return local.tm_gmtoff;
}

void publish()
{
    auto* fresh = new Prepared;
    fresh->dumpFolder = QFile::encodeName(inputs.dumpFolder).toStdString();
    fresh->logFile = QFile::encodeName(inputs.logFile).toStdString();
    fresh->command.push_back(QFile::encodeName(inputs.reporterProgram).toStdString());
    for (const QString& argument : inputs.arguments)
        fresh->command.push_back(argument.toLocal8Bit().toStdString());
    // A second loop, because the pointers lead into the strings: growing command after taking them
    // could move the strings and leave argv dangling.
    for (std::string& part : fresh->command)
        fresh->argv.push_back(part.data());
    fresh->argv.push_back(dumpPath);
    fresh->argv.push_back(nullptr);
    fresh->utcOffset = currentUtcOffset();

    const Prepared* old = current.exchange(fresh);
    // Once a crash has begun, its handler may be reading the old copy.
    if (!crashing.load())
        delete old;
}

// Async-signal-safe helpers from here on.

void writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Gives up on an error, so a full disk shortens the dump instead of holding the handler in
        // this loop.
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

// Collects the digits lowest first, pads with zeros and then reverses them: 0x1f in base 16 with
// minDigits 4 is gathered as f, 1, 0, 0 and written as "001f".
void writeNumber(int fd, unsigned long long value, unsigned base = 10, int minDigits = 1)
{
    char digits[32];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value > 0 && n < 32);
    while (n < minDigits && n < 32)
        digits[n++] = '0';
    char text[32];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    writeAll(fd, text, static_cast<std::size_t>(n));
}

void writeSigned(int fd, long long value)
{
    if (value < 0) {
        writeText(fd, "-");
        // Adding 1 before negating keeps the lowest long long from overflowing; -5 becomes 4, then
        // 5.
        writeNumber(fd, static_cast<unsigned long long>(-(value + 1)) + 1);
    } else {
        writeNumber(fd, static_cast<unsigned long long>(value));
    }
}

struct CivilTime {
    long long year;
    int month, day, hour, minute, second;
};

CivilTime civilTime(long long secondsSinceEpoch)
{
    long long days = secondsSinceEpoch / 86400;
    long long rest = secondsSinceEpoch % 86400;
    // Division rounds towards zero, so times before 1970 need a step back: -1 gives day 0 and rest
    // -1, corrected to day -1 and 86399, the last second of 1969.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days since 1970-01-01 to a proleptic Gregorian date.
    const long long z = days + 719468;
    // Years are counted from 1 March here, which puts a leap day at the end of its year. An era is
    // 400 such years, or 146097 days; the z - 146096 makes the division round down for negative z.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // The quotients take out the leap days, so that dividing by 365 gives the year within the era.
    // 1970-01-01 has z 719468, which gives era 4, doe 135080, yoe 369 and doy 306.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and five of them from March on last 153 days. A doy of 306
    // gives mp 10, hence day 1 and month 1; January and February belong to the next calendar year,
    // so the year is 369 + 1600 + 1 = 1970.
    const long long mp = (5 * doy + 2) / 153;
    CivilTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = yoe + era * 400 + (t.month <= 2 ? 1 : 0);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

// Writes exactly width digits, zero-padded and without a NUL, and moves out past them: 7 with
// width 2 becomes "07". Higher digits that do not fit are dropped.
void putDigits(char*& out, long long value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out += width;
}

// One entry in the client's log layout: "yyyy-MM-dd hh:mm:ss.zzz [Debug] text",
// ended with CR LF in the log file as the client's own entries are (LF on
// standard error).
void logLine(const Prepared& p, const char* text, const char* detail = nullptr)
{
    int fd = 2;
    if (!p.logFile.empty())
        fd = ::open(p.logFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const CivilTime t = civilTime(static_cast<long long>(now.tv_sec) + p.utcOffset);
    // A four-digit year makes 23 characters; the length comes from out, so no NUL is needed.
    char stamp[24];
    char* out = stamp;
    putDigits(out, t.year, 4);
    *out++ = '-';
    putDigits(out, t.month, 2);
    *out++ = '-';
    putDigits(out, t.day, 2);
    *out++ = ' ';
    putDigits(out, t.hour, 2);
    *out++ = ':';
    putDigits(out, t.minute, 2);
    *out++ = ':';
    putDigits(out, t.second, 2);
    *out++ = '.';
    putDigits(out, now.tv_nsec / 1000000, 3);
    writeAll(fd, stamp, static_cast<std::size_t>(out - stamp));
    writeText(fd, " [Debug] ");
    writeText(fd, text);
    if (detail)
        writeText(fd, detail);
    writeText(fd, fd == 2 ? "\n" : "\r\n");
    if (fd != 2)
        ::close(fd);
}

void copyFile(int to, const char* path)
{
    const int from = ::open(path, O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return;
    char buffer[4096];
    for (;;) {
        // Read piece by piece until end of file, as files under /proc do not report their size
        // beforehand.
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        writeAll(to, buffer, static_cast<std::size_t>(n));
    }
    ::close(from);
}

void writeDump(int fd, int signalNumber, const siginfo_t* info, std::time_t when)
{
    writeText(fd, "crash dump\nsignal: ");
    writeNumber(fd, static_cast<unsigned>(signalNumber));
    writeText(fd, "\ncode: ");
    writeSigned(fd, info ? info->si_code : 0);
    writeText(fd, "\naddress: 0x");
    writeNumber(fd, reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr), 16, 16);
    writeText(fd, "\npid: ");
    writeNumber(fd, static_cast<unsigned long long>(::getpid()));
    writeText(fd, "\nthread: ");
    writeNumber(fd, static_cast<unsigned long long>(::syscall(SYS_gettid)));
    writeText(fd, "\ntime: ");
    writeSigned(fd, static_cast<long long>(when));
    writeText(fd, "\n\nbacktrace:\n");
    void* frames[128];
    // At most 128 frames are kept. backtrace_symbols_fd writes straight to the descriptor, where
    // backtrace_symbols would allocate.
    const int depth = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, depth, fd);
    writeText(fd, "\nmaps:\n");
    copyFile(fd, "/proc/self/maps");
}

// fork() runs the process's fork handlers, which may take locks; the raw
// system call does not.
pid_t rawFork()
{
    // With no sharing flags and no new stack this acts like fork: the child runs on a copy of the
    // memory and gets 0, and SIGCHLD lets the parent use waitpid.
    return static_cast<pid_t>(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
}

// Starts the reporter detached (a grandchild that init adopts at once).
// Returns 0, or the errno of what failed.
int startReporter(const Prepared& p)
{
    // The pipe reports the outcome of execve. Both ends close on exec, so a successful start gives
    // the reader end of file, while a failure sends its errno.
    int channel[2];
    if (::pipe(channel) != 0)
        return errno;
    ::fcntl(channel[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(channel[1], F_SETFD, FD_CLOEXEC);
    const pid_t child = rawFork();
    if (child < 0) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        ::close(channel[0]);
        ::close(channel[1]);
        return error;
    }
    if (child == 0) {
        ::close(channel[0]);
        const pid_t grandchild = rawFork();
        if (grandchild == 0) {
            ::setsid();
            // The crashing thread's signal is blocked while it is handled; the
            // reporter must not inherit that.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execve(p.argv[0], p.argv.data(), environ);
        }
        // Reached by the grandchild when execve failed and by the child when the second fork
        // failed; after a successful fork the child goes straight to _exit.
        if (grandchild <= 0) {
            // Tell the parent why the reporter did not start.
            const int error = errno;
            writeAll(channel[1], reinterpret_cast<const char*>(&error), sizeof error);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    int status = 0;
    // The child exits at once, so this does not wait for the reporter itself.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    do {
        // Returns once a value arrives or the last write end is closed; the parent's own copy had
        // to be closed above, or end of file would never come.
        n = ::read(channel[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(channel[0]);
    return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

void crashDumpFilter(int signalNumber, siginfo_t* info, void*)
{
    // A second thread that crashes meanwhile waits for the first one's report.
    if (entered.test_and_set()) {
        for (;;)
            ::pause();
    }
    // Set before current is loaded, while publish() swaps before it tests the flag. A publish()
    // that still reads false has therefore already stored its fresh copy for the load below, and
    // the one it deletes is not in use here.
    crashing.store(true);
    const Prepared* p = current.load();
    if (p) {
        const std::time_t now = std::time(nullptr);
        struct stat folder;
        // An existing path is accepted only when it is a folder. mkdir creates just the last
        // level, so a missing parent is reported as a failure.
        if (::mkdir(p->dumpFolder.c_str(), 0755) != 0 &&
            (errno != EEXIST || ::stat(p->dumpFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)))
            logLine(*p, "创建DumpCrashes文件夹失败！ ", p->dumpFolder.c_str());

        std::size_t length = p->dumpFolder.size();
        // The slash, 14 digits, ".dmp" and the NUL take 20 bytes, which the 24 covers.
        if (length + 24 < sizeof dumpPath) {
            std::memcpy(dumpPath, p->dumpFolder.data(), length);
            dumpPath[length++] = '/';
            CrashHandler::formatTimeStamp(now, p->utcOffset, dumpPath + length);
            // Overwrites the NUL after the 14 digits; the fifth byte copied is the new one.
            std::memcpy(dumpPath + length + 14, ".dmp", 5);
        } else {
            // An empty path makes the open below fail, and the reporter gets an empty last
            // argument.
            dumpPath[0] = '\0';
        }
        const int fd = ::open(dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            writeDump(fd, signalNumber, info, now);
            ::close(fd);
        }

        // Started after the dump is closed, so the reporter finds it complete.
        const int error = startReporter(*p);
        if (error == 0)
            logLine(*p, "Process started successfully");
        else
            logLine(*p, "Failed to start process:", strerrordesc_np(error));
    }

    // End the way the signal would have ended the process.
    struct sigaction byDefault;
    std::memset(&byDefault, 0, sizeof byDefault);
    // The signal is blocked while its handler runs, so the raised one stays pending until the
    // handler returns, and then the default action ends the process.
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signalNumber, &byDefault, nullptr);
    ::raise(signalNumber);
}

} // namespace

void CrashHandler::formatTimeStamp(std::time_t when, long utcOffsetSeconds, char* out)
{
    // The shift comes first, as civilTime knows no zones: moment 0 with offset 3600 gives
    // "19700101010000".
    const CivilTime t = civilTime(static_cast<long long>(when) + utcOffsetSeconds);
    putDigits(out, t.year, 4);
    putDigits(out, t.month, 2);
    putDigits(out, t.day, 2);
    putDigits(out, t.hour, 2);
    putDigits(out, t.minute, 2);
    putDigits(out, t.second, 2);
    *out = '\0';
}

void CrashHandler::install(const QString& dumpFolder, const QString& reporterProgram,
                           const QStringList& reporterArguments)
{
    inputs.dumpFolder = dumpFolder;
    inputs.reporterProgram = reporterProgram;
    inputs.arguments = reporterArguments;
    // Published before the handlers are installed, so that a crash right afterwards already finds
    // a copy.
    publish();

    // backtrace() loads its unwinder on first use; that must not happen inside
    // the handler.
    void* frames[4];
    ::backtrace(frames, 4);

    // A stack overflow leaves no stack for the handler; this thread gets its own.
    stack_t stack;
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    stack.ss_flags = 0;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = crashDumpFilter;
    // SA_ONSTACK moves the handler to the alternate stack; threads that have none run it on their
    // own.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : handledSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

void CrashHandler::setReporterArguments(const QStringList& arguments)
{
    // Equal arguments keep the present copy, including its UTC offset, unless nothing has been
    // published yet.
    if (arguments == inputs.arguments && current.load())
        return;
    inputs.arguments = arguments;
    publish();
}

void CrashHandler::setLogFile(const QString& path)
{
    // Made absolute so that a later change of the working directory does not move the log; an
    // empty path stays empty, which logLine takes as standard error.
    inputs.logFile = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    publish();
}

} // namespace platform
