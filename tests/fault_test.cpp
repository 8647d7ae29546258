// What a user or a script can do to the program from outside: huge or
// endless input, output that goes away, input that is not there, signals.
// Each runs the real program as a child process, bounded so that a build
// that writes without end, or stops reading, fails here at once: the files
// it writes stop at files_limit, and it is stopped once it takes no input
// for stall_s seconds or has not ended stall_s seconds after its input did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <fstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "process.h"

namespace {

#ifdef BIASCALC_SANITIZED
const bool sanitized = true;  // the sanitizers' own memory hides ours
#else
const bool sanitized = false;
#endif

enum input { IN_PIPE, IN_CLOSED, IN_DIRECTORY };
enum output { OUT_FILE, OUT_NULL, OUT_CLOSED, OUT_FULL, OUT_BROKEN_PIPE };

struct result {
    int status = 0;
    long maxrss_kb = 0;
    std::string out, err;
};

std::string slurp(std::FILE *f)
{
    std::string s;
    char buf[65536];
    std::rewind(f);
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

// Some thirty times the most that a test here writes to a file.
const rlim_t files_limit = 64 << 10;
const int stall_s = 5;

// The program's input, fed through a pipe (whose end here does not block).
// A program that takes nothing for stall_s seconds is stopped (SIGKILL),
// and the rest of the feed goes nowhere at once.
class feeder {
public:
    feeder(int fd, pid_t pid) : fd(fd), pid(pid) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

    void write(const char *p, std::size_t n)
    {
        while (n > 0 && stopped.empty()) {
            struct pollfd w = {fd, POLLOUT, 0};
            int ready = poll(&w, 1, stall_s * 1000);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0) {
                stopped = "it took no input for " + std::to_string(stall_s) + " s";
                signal_child(pid, SIGKILL);
                return;
            }
            ssize_t got = ::write(fd, p, n);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (got <= 0)
                return;  // the program has stopped reading
            p += got;
            n -= static_cast<std::size_t>(got);
        }
    }
    void write(const std::string &s) { write(s.data(), s.size()); }

    // The program's anonymous memory, KB (its heap, stack and data: not the
    // pages of its files, which it holds more or fewer of from one run to
    // the next as the page cache has them), once it has taken all that was
    // written and waits for more; -1 if it does not come to that in stall_s.
    long anon_kb_when_waiting()
    {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(stall_s);
        const std::string proc = "/proc/" + std::to_string(pid);
        while (std::chrono::steady_clock::now() < give_up && stopped.empty()) {
            int left = -1;
            std::string stat;
            std::getline(std::ifstream(proc + "/stat"), stat);
            std::size_t paren = stat.rfind(')');
            bool sleeping = paren != std::string::npos && stat.compare(paren, 3, ") S") == 0;
            if (ioctl(fd, FIONREAD, &left) == 0 && left == 0 && sleeping) {
                std::ifstream status(proc + "/status");
                for (std::string key; status >> key;) {
                    long kb = -1;
                    if (key == "RssAnon:" && status >> kb)
                        return kb;
                }
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }

    std::string stopped;  // why the program was stopped, or ""

private:
    int fd;
    pid_t pid;
};

// Waits for the program's end, at most stall_s seconds; then stops it.
// Answers why it was stopped, or "".
std::string wait_end(pid_t pid, int &status, struct rusage &ru)
{
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(stall_s);
    for (;;) {
        pid_t got = wait4(pid, &status, WNOHANG, &ru);
        if (got == pid)
            return "";
        if (got < 0 && errno != EINTR)
            return "wait4 failed";
        if (std::chrono::steady_clock::now() > give_up) {
            signal_child(pid, SIGKILL);
            while (wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
            }
            return "it had not ended " + std::to_string(stall_s) + " s after its input did";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Starts the program with in, out and err as its standard input, output and
// error (-1: closed), in a process group of its own; -1 where it cannot be
// started (a failure of the test).  The tests make their pipes and devices
// close-on-exec, so that the program holds no other end of its pipes.
pid_t start(int in, int out, int err)
{
    pid_t pid = fork_child();
    if (pid < 0)
        ADD_FAILURE() << "fork: " << std::strerror(errno);
    if (pid == 0) {
        const struct rlimit files = {files_limit, files_limit};
        setrlimit(RLIMIT_FSIZE, &files);
        const int fds[3] = {in, out, err};
        for (int k = 0; k < 3; k++) {
            if (fds[k] < 0)
                close(k);
            else
                dup2(fds[k], k);
        }
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        std::signal(SIGPIPE, SIG_DFL);
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(BIASCALC, "biascalc", static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

// Runs the program with the input that feed writes and waits for its end.
result run(input in, output out, const std::function<void(feeder &)> &feed)
{
    std::signal(SIGPIPE, SIG_IGN);
    std::FILE *outf = std::tmpfile();
    std::FILE *errf = std::tmpfile();
    int inpipe[2], outpipe[2];
    EXPECT_EQ(pipe2(inpipe, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(outpipe, O_CLOEXEC), 0);
    int infd = in == IN_PIPE ? inpipe[0] : in == IN_CLOSED ? -1 : open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int outfd = -1;
    switch (out) {
    case OUT_FILE: outfd = fileno(outf); break;
    case OUT_NULL: outfd = open("/dev/null", O_WRONLY | O_CLOEXEC); break;
    case OUT_CLOSED: break;
    case OUT_FULL: outfd = open("/dev/full", O_WRONLY | O_CLOEXEC); break;
    case OUT_BROKEN_PIPE: outfd = outpipe[1]; break;
    }
    pid_t pid = start(infd, outfd, fileno(errf));
    if (in == IN_DIRECTORY)
        close(infd);
    if (out == OUT_NULL || out == OUT_FULL)
        close(outfd);
    close(inpipe[0]);
    close(outpipe[0]);  // no reader: the program's first write breaks the pipe
    close(outpipe[1]);
    result r;
    if (pid < 0) {
        close(inpipe[1]);
        std::fclose(outf);
        std::fclose(errf);
        r.status = 1 << 8;  // as if it had exited with status 1
        return r;
    }
    feeder input(inpipe[1], pid);
    if (in == IN_PIPE)
        feed(input);
    close(inpipe[1]);

    struct rusage ru = {};
    std::string stopped = wait_end(pid, r.status, ru);
    if (!input.stopped.empty())
        stopped = input.stopped;
    r.maxrss_kb = ru.ru_maxrss;
    r.out = slurp(outf);
    r.err = slurp(errf);
    EXPECT_EQ(stopped, "") << "the program was stopped";
    EXPECT_LT(r.out.size(), files_limit) << "the program's output reached its bound of " << files_limit << " bytes";
    EXPECT_LT(r.err.size(), files_limit) << "the program's errors reached their bound of " << files_limit << " bytes";
    return r;
}

result run(const std::string &in, output out = OUT_FILE)
{
    return run(IN_PIPE, out, [&](feeder &to) { to.write(in); });
}

bool exited_ok(const result &r) { return WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0; }
bool has(const std::string &s, const char *what) { return s.find(what) != std::string::npos; }

const std::string cycle = "12\n999\n470\n4.7\n100\n0.6\n";
const char *const refused = "入力値が不適です";

long idle_kb()
{
    static long kb = run(cycle + "999\n").maxrss_kb;
    return kb;
}

void expect_small(const result &r)
{
    if (sanitized)
        return;
    EXPECT_LE(r.maxrss_kb, idle_kb() + 4096) << "idle " << idle_kb() << " KB";
}

// 100 MB of digits in one entry: the value 12, the same as typed short.
void feed_long_entry(feeder &in, const char *after)
{
    std::string zeros(1 << 20, '0');
    for (int i = 0; i < 100; i++)
        in.write(zeros);
    in.write(std::string("12") + after);
}

TEST(Faults, HundredMegabyteEntry)
{
    const char *const rests[] = {"\n999\n470\n4.7\n100\n0.6\n999\n",  // with a line end
                                 " 999 470 4.7 100 0.6 999"};         // with none at all
    for (const char *after : rests) {
        result r = run(IN_PIPE, OUT_FILE, [after](feeder &in) { feed_long_entry(in, after); });
        EXPECT_TRUE(exited_ok(r));
        EXPECT_TRUE(has(r.out, "6.30"));
        EXPECT_FALSE(has(r.out, refused));
        expect_small(r);
    }
}

TEST(Faults, HundredMegabyteLineOfGarbage)
{
    result r = run(IN_PIPE, OUT_FILE, [](feeder &in) {
        std::string junk(1 << 20, 'x');
        for (int i = 0; i < 100; i++)
            in.write(junk);
        in.write("\n" + cycle + "999\n");
    });
    EXPECT_TRUE(exited_ok(r));
    EXPECT_TRUE(has(r.out, "6.30"));
    EXPECT_EQ(r.out.find(refused), r.out.rfind(refused));  // refused once
    expect_small(r);
}

TEST(Faults, TenMillionEmptyLinesBeforeAnEntry)
{
    result r = run(IN_PIPE, OUT_FILE, [](feeder &in) {
        std::string lines(1000000, '\n');
        for (int i = 0; i < 10; i++)
            in.write(lines);
        in.write(cycle + "999\n");
    });
    EXPECT_TRUE(exited_ok(r));
    EXPECT_TRUE(has(r.out, "6.30"));
    expect_small(r);
}

TEST(Faults, MillionCyclesInFlatMemory)
{
    // The anonymous memory after the cycles, the last one's menu waiting for
    // its answer.
    auto batch = [](int cycles) {
        long kb = -1;
        result r = run(IN_PIPE, OUT_NULL, [cycles, &kb](feeder &in) {
            std::string block;
            for (int i = 0; i < 1000; i++)
                block += cycle + "1\n";
            for (int i = 0; i < cycles / 1000; i++)
                in.write(block);
            in.write(cycle);
            kb = in.anon_kb_when_waiting();
            in.write("999\n");
        });
        EXPECT_TRUE(exited_ok(r));
        EXPECT_GT(kb, 0) << "the program did not come to wait for its input after " << cycles << " cycles";
        return kb;
    };
    // Two long runs, so that what a run takes once (the C library's buffers,
    // pages first touched some way in) is in both, and only what grows with
    // the cycles tells them apart: the second half million may add no more
    // than a byte in eight cycles.  A leak of the smallest allocation a
    // cycle would add 16 MB.
    long half = batch(500000);
    long whole = batch(1000000);
    if (!sanitized) {
        EXPECT_LE(whole, half + 64) << "half a million cycles " << half << " KB, a million " << whole << " KB";
    }
}

// Output that goes away: a prompt end, a non-zero status, one line at most.
TEST(Faults, OutputThatCannotBeWritten)
{
    const output outs[] = {OUT_CLOSED, OUT_FULL, OUT_BROKEN_PIPE};
    for (output o : outs) {
        std::string many;
        for (int i = 0; i < 2000; i++)
            many += cycle + "1\n";
        result r = run(many, o);
        EXPECT_FALSE(exited_ok(r)) << "output " << o;
        EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        if (WIFSIGNALED(r.status)) {
            EXPECT_EQ(WTERMSIG(r.status), SIGPIPE);
        }
    }
}

// Input that is not there ends the dialogue as at the end of input.
TEST(Faults, InputClosedOrUnreadable)
{
    const input ins[] = {IN_CLOSED, IN_DIRECTORY};
    for (input i : ins) {
        result r = run(i, OUT_FILE, [](feeder &) {});
        EXPECT_TRUE(exited_ok(r)) << "input " << i;
        EXPECT_TRUE(has(r.out, "電源電圧      (V)？ \n"));
        EXPECT_FALSE(has(r.out, "コレクタ電圧  (V)"));
        EXPECT_EQ(r.err, "");
    }
}

// Reads fd into seen until seen ends in what.  Answers nullptr, or why it
// stopped short: the output ended, nothing came for read_deadline_s seconds
// (a program that never shows its prompt fails here, not at the suite's
// timeout), or read_limit bytes came without it (one that writes without
// end).
const int read_deadline_s = 5;
const std::size_t read_limit = 64 << 10;
const char *read_until(int fd, const char *what, std::string &seen)
{
    const std::size_t n = std::strlen(what);
    while (seen.size() < n || seen.compare(seen.size() - n, n, what) != 0) {
        if (seen.size() >= read_limit)
            return "64 KB came without it";  // read_limit
        struct pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, read_deadline_s * 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return "nothing more came";
        char buf[4096];
        ssize_t got = read(fd, buf, sizeof buf);
        if (got <= 0)
            return "its output ended";
        seen.append(buf, static_cast<std::size_t>(got));
    }
    return nullptr;
}

// s in quotes, its line ends shown as \n; past 500 bytes only its start.
std::string quoted(const std::string &s)
{
    std::string q = "\"";
    for (char ch : s.substr(0, 500))
        q += ch == '\n' ? std::string("\\n") : std::string(1, ch);
    return q + (s.size() > 500 ? "\"..." : "\"");
}

// Ctrl+C and a hang-up while the program waits for an entry or a selection.
TEST(Faults, SignalsAtAReadEndTheProgram)
{
    const struct {
        int sig;
        const char *typed;
        const char *waits_after;
    } cases[] = {
        {SIGINT, "", "(V)？ "},
        {SIGHUP, "", "(V)？ "},
        {SIGINT, "12 999 470 4.7 100 0.6\n", "選択してください。\n"},
        {SIGHUP, "12\n999\n", "(KΩ )？ "},
    };
    for (const auto &c : cases) {
        int inpipe[2], outpipe[2];
        ASSERT_EQ(pipe2(inpipe, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(outpipe, O_CLOEXEC), 0);
        pid_t pid = start(inpipe[0], outpipe[1], 2);
        close(inpipe[0]);
        close(outpipe[1]);
        if (pid < 0) {
            close(inpipe[1]);
            close(outpipe[0]);
            return;
        }
        feeder(inpipe[1], pid).write(c.typed);
        std::string seen;
        const char *fault = read_until(outpipe[0], c.waits_after, seen);
        signal_child(pid, fault == nullptr ? c.sig : SIGKILL);
        int status;
        waitpid(pid, &status, 0);
        close(inpipe[1]);
        close(outpipe[0]);
        if (fault != nullptr) {
            FAIL() << "waiting up to " << read_deadline_s << " s for " << quoted(c.waits_after) << " after typing "
                   << quoted(c.typed) << ": " << fault << " after " << quoted(seen);
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << "signal " << c.sig;
    }
}

}  // namespace
