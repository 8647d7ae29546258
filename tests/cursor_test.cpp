// On a terminal the console puts the cursor where the old console had it
// after each Greek letter (ESC [ n G), counting the columns of its own texts
// and of the lines echoed there; the byte stream is read off a pseudo-
// terminal.  Output that is not a terminal gets no such bytes (the golden
// transcripts).
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "process.h"

namespace {

// The program on a pseudo-terminal: its output, read as it comes, and the
// lines typed at it after each prompt.  typed_in_pipe: the lines come
// through a pipe instead, so the terminal echoes nothing.  A program that
// has not ended after 10 s, or has written 64 KB (some thirty times a
// correct run), is stopped there, with its process group (forkpty's child
// leads a session of its own).
std::string run_on_terminal(const char *locale, const std::vector<std::string> &lines, bool typed_in_pipe)
{
    int in[2];
    if (pipe(in) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return "";
    }
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) {
        ADD_FAILURE() << "forkpty: " << std::strerror(errno);
        close(in[0]);
        close(in[1]);
        return "";
    }
    if (pid == 0) {
        if (typed_in_pipe)
            dup2(in[0], 0);
        close(in[0]);
        close(in[1]);
        setenv("TERM", "xterm", 1);
        setenv("LC_ALL", locale, 1);
        setenv("LOCPATH", LOCALE_DIR, 1);
        execl(BIASCALC, "biascalc", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(in[0]);
    std::string seen;
    std::size_t next = 0;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    if (typed_in_pipe) {
        for (const std::string &l : lines) {
            std::string s = l + "\n";
            EXPECT_EQ(write(in[1], s.data(), s.size()), static_cast<ssize_t>(s.size()));
        }
        next = lines.size();
    }
    close(in[1]);
    for (;;) {
        // A prompt waits: type the next line.
        const char *const waits[] = {"\x81\x48 ", "？ ", "\n"};  // ？ in Shift_JIS, in UTF-8; the menu
        bool waiting = false;
        for (const char *w : waits)
            waiting = waiting || (seen.size() >= std::strlen(w) &&
                                  seen.compare(seen.size() - std::strlen(w), std::string::npos, w) == 0);
        struct pollfd p = {master, POLLIN, 0};
        int ready = poll(&p, 1, 100);
        if (ready == 0 && waiting && next < lines.size()) {
            std::string s = lines[next++] + "\r";
            EXPECT_EQ(write(master, s.data(), s.size()), static_cast<ssize_t>(s.size()));
            continue;
        }
        if (std::chrono::steady_clock::now() > give_up) {
            ADD_FAILURE() << "no end after 10 s; output so far:\n" << seen;
            signal_child(pid, SIGKILL);
            break;
        }
        if (seen.size() >= 64 << 10) {
            ADD_FAILURE() << "the program wrote 64 KB, where it was stopped; its start:\n" << seen.substr(0, 2000);
            signal_child(pid, SIGKILL);
            break;
        }
        if (ready <= 0)
            continue;
        char buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            break;  // the program has ended: the terminal is gone
        seen.append(buf, static_cast<std::size_t>(n));
    }
    close(master);
    int status;
    waitpid(pid, &status, 0);
    return seen;
}

const std::vector<std::string> cycle = {"12", "999", "470", "4.7", "100", "0.6", "999"};

// Where no pseudo-terminal can be had (a chroot without /dev/pts, a
// namespace where /dev/ptmx is not usable), the tests say so and stop.
class Cursor : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why = no_pseudo_terminal();
        if (!why.empty())
            GTEST_SKIP() << "the cursor tests need a pseudo-terminal, which this machine does not give (" << why
                         << ")";
    }
};

TEST_F(Cursor, AfterEachGreekLetterInBothCharsets)
{
    const struct {
        const char *locale;
        const char *omega, *mu;  // each as written, its blank in UTF-8 included
    } charsets[] = {
        {"C.UTF-8", "Ω ", "μ "},
        {"ja_JP.SJIS", "\x83\xb6", "\x83\xca"},
    };
    for (const auto &cs : charsets) {
        if (std::strcmp(cs.locale, "ja_JP.SJIS") == 0 && access(LOCALE_DIR "/ja_JP.SJIS/LC_CTYPE", F_OK) != 0)
            GTEST_SKIP() << "the cursor test in Shift_JIS needs the tests' Japanese locale, made from the ja_JP "
                            "source (Debian package locales)";
        std::string out = run_on_terminal(cs.locale, cycle, false);
        // "(KΩ)" of the two resistor prompts in columns 18-22; the number
        // of the base current from column 22, so μ of 12.13 in 27-28.
        std::string rb = std::string("(K") + cs.omega + "\x1b[22G)";
        std::string ib = std::string("12.13") + cs.mu + "\x1b[29G";
        EXPECT_NE(out.find(rb), std::string::npos) << cs.locale << "\n" << out;
        EXPECT_NE(out.find(rb, out.find(rb) + 1), std::string::npos) << cs.locale;
        EXPECT_NE(out.find(ib), std::string::npos) << cs.locale << "\n" << out;
    }
}

TEST_F(Cursor, CountsTheEchoedLineAndPromptsThatShareARow)
{
    // Three numbers on the first line: after its echo the Vc prompt starts a
    // row, the Rb prompt follows from column 26 and the Rc prompt from 51.
    std::string out = run_on_terminal("C.UTF-8", {"12 999 470", "4.7", "100", "0.6", "999"}, false);
    EXPECT_NE(out.find("(KΩ \x1b[47G)"), std::string::npos) << out;
    EXPECT_NE(out.find("(KΩ \x1b[72G)"), std::string::npos) << out;
}

TEST_F(Cursor, InputNotTypedAtTheTerminalIsNotCounted)
{
    // Nothing is echoed: the prompts follow one another on one row, the
    // Rb prompt from column 51, the Rc prompt wrapping at column 80.
    std::string out = run_on_terminal("C.UTF-8", cycle, true);
    EXPECT_NE(out.find("(KΩ \x1b[72G)"), std::string::npos) << out;
    EXPECT_NE(out.find("(KΩ \x1b[17G)"), std::string::npos) << out;
}

}  // namespace
