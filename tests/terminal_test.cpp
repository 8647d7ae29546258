// The calculator as a person sees it: typed at in a real terminal of 80
// columns and 25 rows, and read off the screen.  Two kinds of terminal:
// tmux, which draws Ω and μ one column wide, and xterm in its CJK width
// mode under Xvfb, which draws them two columns wide as many Japanese users
// have it, its screen read from its own SVG dump.  Both in UTF-8 and in
// Shift_JIS through luit.  Columns are counted as each terminal counts
// them (columns.h); for xterm the dump's cell positions confirm the count.
// A program that writes without end fails at once: what the processes in
// a terminal write is counted, and bounded at write_limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "columns.h"
#include "process.h"

namespace {

std::string quote(const std::string &s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string shell(const std::string &cmd, int *status = nullptr)
{
    std::string out;
    std::FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr)
        return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int st = pclose(p);
    if (status != nullptr)
        *status = st;
    return out;
}

bool have(const std::string &command)
{
    int st = 0;
    shell("command -v " + command + " >/dev/null 2>&1", &st);
    return st == 0;
}

bool ends_with(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A scratch folder in TMPDIR (the build dir's scratch folder under ctest,
// which the next run empties if this one is killed).
std::string make_dir()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/term-XXXXXX";
    if (mkdtemp(&tmpl[0]) == nullptr) {
        std::perror(("cannot make the scratch folder " + tmpl).c_str());
        std::abort();
    }
    return tmpl;
}

// Runs a shell command in the background, in a process group of its own;
// it is killed when this process ends, however it ends (a time-out's
// SIGKILL included), so that no X server or terminal outlives the test.
// -1 where it cannot be started.
pid_t spawn(const std::string &command)
{
    pid_t parent = getpid();
    pid_t pid = fork_child();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

bool running(pid_t pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

// Polls until pred holds, at most 20 s.
bool wait_for(const std::function<bool()> &pred)
{
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The bytes written so far by the processes below pid, those that have
// ended and been waited for included (a parent's count takes in theirs).
unsigned long long written_below(pid_t pid)
{
    unsigned long long n = 0;
    std::string p = std::to_string(pid);
    std::ifstream kids("/proc/" + p + "/task/" + p + "/children");
    for (pid_t kid; kids >> kid;) {
        std::ifstream io("/proc/" + std::to_string(kid) + "/io");
        for (std::string key; io >> key;) {
            unsigned long long v = 0;
            io >> v;
            if (key == "wchar:")
                n += v;
        }
        n += written_below(kid);
    }
    return n;
}

// Some thirty times the most that a terminal's processes write in a test
// here (4 KB: two cycles through luit, which writes the program's bytes
// again).
const unsigned long long write_limit = 128 << 10;

// One row of the screen and how its terminal draws the ambiguous letters.
struct row {
    std::string text;  // trailing blanks dropped
    ambiguous amb;
};
bool operator==(const row &r, const std::string &s) { return r.text == s; }
std::ostream &operator<<(std::ostream &o, const row &r) { return o << '"' << r.text << '"'; }

std::vector<cell> cells(const row &r) { return cells(r.text, r.amb); }

// A terminal of 80x25 running one command.  The checks read the screen as
// the last refresh() saw it.
class terminal {
public:
    virtual ~terminal() = default;
    virtual void type(const std::string &text) = 0;
    // tmux's key names: Enter, BSpace, C-c, C-d.
    virtual void key(const char *name) = 0;
    // The cursor as row and column from 1, or {0, 0} where the terminal
    // cannot tell.
    virtual std::pair<int, int> cursor() const { return {0, 0}; }
    // Where the columns counted here disagree with the terminal's, or "".
    virtual std::string miscounted() const { return ""; }
    // The bytes written so far by the processes that run in the terminal.
    virtual unsigned long long written() const = 0;
    virtual void screenshot(const std::string &) const {}

    void line(const std::string &text)
    {
        type(text);
        key("Enter");
    }
    void refresh() { rows = read(); }
    row at(int r) const { return {rows[static_cast<std::size_t>(r - 1)], amb}; }
    const std::vector<std::string> &screen() const { return rows; }

    // Polls until pred holds on a screen that no longer changes; fails at
    // once when the terminal has been sent write_limit bytes.
    bool settle(const std::function<bool()> &pred)
    {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<std::string> last;
        while (std::chrono::steady_clock::now() < give_up) {
            if (unsigned long long n = written(); n >= write_limit) {
                ADD_FAILURE() << "the terminal's processes have written " << n << " bytes, past the bound of "
                              << write_limit << ": the program writes without end";
                return false;
            }
            refresh();
            if (rows == last && pred())
                return true;
            last = rows;
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        return false;
    }
    bool settle_at(int r, int c)
    {
        return settle([&] { return cursor() == std::make_pair(r, c); });
    }

    // The screen with row and column numbers, for failure messages.
    std::string picture() const
    {
        std::string p = "     ";
        for (int c = 1; c <= 80; c++)
            p += c % 10 == 0 ? static_cast<char>('0' + c / 10 % 10) : ' ';
        p += "\n     ";
        for (int c = 1; c <= 80; c++)
            p += static_cast<char>('0' + c % 10);
        p += "\n";
        for (int r = 1; r <= 25; r++) {
            char num[8];
            std::snprintf(num, sizeof num, "%3d |", r);
            p += num + rows[static_cast<std::size_t>(r - 1)] + "\n";
        }
        auto cur = cursor();
        if (cur.first != 0)
            p += "cursor at row " + std::to_string(cur.first) + ", column " + std::to_string(cur.second) + "\n";
        return p;
    }

protected:
    explicit terminal(ambiguous a) : amb(a) {}
    virtual std::vector<std::string> read() const = 0;  // 25 rows

    ambiguous amb;
    std::vector<std::string> rows = std::vector<std::string>(25);
};

// A detached tmux session of exactly 80x25, on a server of its own.
class tmux_terminal : public terminal {
public:
    explicit tmux_terminal(const std::string &command) : terminal(ambiguous::narrow)
    {
        dir = make_dir();
        std::ofstream(dir + "/tmux.conf") << "set -g status off\nset -g remain-on-exit on\n";
        // The socket is in the scratch folder, where scratch.sh ends a
        // server left on it by a killed test; tmux reaches it through a
        // short link under /tmp, as a socket's path may be no longer than
        // 107 bytes, which a deep build folder alone can exceed.
        link = "/tmp/biascalc-tmux-XXXXXX";
        if (mkdtemp(&link[0]) == nullptr || symlink(dir.c_str(), (link + "/d").c_str()) != 0) {
            std::perror(("cannot link the terminal's folder from " + link).c_str());
            std::abort();
        }
        tmux = "tmux -u -f " + quote(dir + "/tmux.conf") + " -S " + quote(link + "/d/tmux.sock");
        shell(tmux + " new-session -d -x 80 -y 25 " + quote(command));
        server = std::atoi(shell(tmux + " display -p '#{pid}'").c_str());
    }
    ~tmux_terminal() override
    {
        shell(tmux + " kill-server 2>/dev/null");
        shell("rm -rf " + quote(dir) + " " + quote(link));
    }

    void type(const std::string &text) override { shell(tmux + " send-keys -t 0 -l -- " + quote(text)); }
    void key(const char *name) override { shell(tmux + " send-keys -t 0 " + name); }

    std::pair<int, int> cursor() const override
    {
        int x = 0, y = 0;
        std::sscanf(shell(tmux + " display -p -t 0 '#{cursor_x} #{cursor_y}'").c_str(), "%d %d", &x, &y);
        return {y + 1, x + 1};
    }

    std::string size() const { return shell(tmux + " display -p -t 0 '#{pane_width}x#{pane_height}'"); }
    unsigned long long written() const override { return server > 0 ? written_below(server) : 0; }

private:
    std::vector<std::string> read() const override
    {
        std::string s = shell(tmux + " capture-pane -p -t 0");
        std::vector<std::string> v;
        std::size_t pos = 0;
        while (pos < s.size() && v.size() < 25) {
            std::size_t end = s.find('\n', pos);
            v.push_back(s.substr(pos, end - pos));
            pos = end == std::string::npos ? s.size() : end + 1;
        }
        v.resize(25);
        return v;
    }

    std::string dir, link, tmux;
    pid_t server = 0;
};

// What the wide terminal needs, as Debian packages; "" when all is there.
std::string xterm_missing()
{
    std::string m;
    const struct {
        const char *command, *package;
    } tools[] = {{"Xvfb", "xvfb"},
                 {"xdpyinfo", "x11-utils"},
                 {"xterm", "xterm"},
                 {"xdotool", "xdotool"},
                 {"fc-list", "fontconfig"}};
    for (const auto &t : tools)
        if (!have(t.command))
            m += std::string(" ") + t.package;
    if (m.empty() && shell("fc-list :lang=ja family").empty())
        m += " fonts-vlgothic (or fonts-noto-cjk)";
    return m;
}

// xterm -cjk_width on an Xvfb display of its own, typed at through XTEST
// (xdotool) and read from the SVG screen dump that its dump-svg action,
// bound to F12, writes into its working directory.  Each of the X server,
// xterm's window and its first dump is waited for, 20 s at most.
class xterm_terminal : public terminal {
public:
    explicit xterm_terminal(const std::string &command) : terminal(ambiguous::wide)
    {
        dir = make_dir();
        // Xvfb picks a free display and names it on descriptor 3; it takes
        // connections once xdpyinfo gets an answer.  Without -noreset it
        // would start over when xdpyinfo, its only client, leaves, and on a
        // busy machine xterm could come while it does, to be turned away.
        xvfb = spawn("exec Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>" +
                     quote(dir + "/display") +
                     " >" + quote(dir + "/xvfb.log") + " 2>&1");
        if (xvfb < 0) {
            problem = std::string("cannot start Xvfb: fork: ") + std::strerror(errno);
            return;
        }
        std::string d;
        wait_for([&] { return (d = slurp(dir + "/display")).find('\n') != std::string::npos || !running(xvfb); });
        if (d.find('\n') == std::string::npos) {
            problem = (running(xvfb) ? "Xvfb named no display in 20 s: " : "Xvfb ended: ") + slurp(dir + "/xvfb.log");
            return;
        }
        std::string display = ":" + d.substr(0, d.find('\n'));
        x = "DISPLAY=" + display + " ";
        if (!wait_for([&] { return shell("xdpyinfo -display " + display + " >/dev/null 2>&1; echo $?") == "0\n"; })) {
            problem = "Xvfb on " + display + " does not answer xdpyinfo: " + slurp(dir + "/xvfb.log");
            return;
        }
        std::string font = shell("fc-list 'VL Gothic' family").empty() ? "Noto Sans Mono CJK JP" : "VL Gothic";
        xterm = spawn("cd " + quote(dir) + " && exec env LC_ALL=C.UTF-8 " + x +
                      "xterm -cjk_width -u8 -geometry 80x25+0+0 -b 0 +sb -fa " + quote(font) + " -fs 12 -xrm " +
                      quote("XTerm*VT100.translations: #override <Key>F12: dump-svg()") + " -e sh -c " +
                      quote(command) + " > xterm.log 2>&1");
        if (xterm < 0) {
            problem = std::string("cannot start xterm: fork: ") + std::strerror(errno);
            return;
        }
        bool shown = false;
        wait_for([&] {
            return (shown = !shell(x + "xdotool search --onlyvisible --class XTerm 2>/dev/null").empty()) ||
                   !running(xterm);
        });
        if (!shown) {
            problem = "xterm's window did not come up on " + display + ": " + slurp(dir + "/xterm.log");
            return;
        }
        // Keys go to the window under the pointer.
        shell(x + "xdotool mousemove 400 200");
        if (!wait_for([&] { return !dump(std::chrono::milliseconds(500)).empty(); })) {
            problem = "xterm wrote no screen dump (it needs an xterm with the dump-svg action): " +
                      slurp(dir + "/xterm.log");
            return;
        }
    }
    ~xterm_terminal() override
    {
        for (pid_t pid : {xterm, xvfb}) {
            if (running(pid)) {
                signal_child(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
        shell("rm -rf " + quote(dir));
    }

    std::string problem;  // why the terminal did not come up, or ""
    unsigned long long written() const override { return xterm > 0 ? written_below(xterm) : 0; }

    void type(const std::string &text) override { shell(x + "xdotool type --delay 20 -- " + quote(text)); }
    void key(const char *name) override
    {
        const struct {
            const char *tmux, *x;
        } names[] = {{"Enter", "Return"}, {"BSpace", "BackSpace"}, {"C-c", "ctrl+c"}, {"C-d", "ctrl+d"}};
        for (const auto &n : names)
            if (std::string(name) == n.tmux)
                name = n.x;
        shell(x + "xdotool key " + name);
    }
    std::string miscounted() const override { return disagreement; }
    void screenshot(const std::string &name) const override
    {
        const char *shots = std::getenv("BIASCALC_SCREENSHOTS");
        if (shots != nullptr && *shots != '\0')
            shell(x + "import -window root -crop 800x500+0+0 " + quote(std::string(shots) + "/" + name + ".png"));
    }

private:
    static std::string slurp(const std::string &path)
    {
        std::ifstream f(path, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // Asks for a dump and waits for it; "" if none came.
    std::string dump(std::chrono::milliseconds wait) const
    {
        shell(x + "xdotool key F12");
        auto give_up = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < give_up) {
            for (const auto &e : std::filesystem::directory_iterator(dir)) {
                if (e.path().extension() != ".svg")
                    continue;
                std::string svg = slurp(e.path());
                if (svg.find("</svg>") != std::string::npos) {
                    std::filesystem::remove(e.path());
                    return svg;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return "";
    }

    static std::string unescape(std::string s)
    {
        const struct {
            const char *entity, *ch;
        } named[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&apos;", "'"}, {"&quot;", "\""}, {"&amp;", "&"}};
        for (const auto &n : named)
            for (std::size_t p; (p = s.find(n.entity)) != std::string::npos;)
                s.replace(p, std::strlen(n.entity), n.ch);
        return s;
    }

    // The rows of a dump: each character is a text element at its cell's x;
    // a character two columns wide is followed by an empty one.  Each row's
    // columns as counted here must be the cells xterm put the characters in.
    std::vector<std::string> read() const override
    {
        std::string svg = dump(std::chrono::seconds(5));
        std::vector<std::string> v(25);
        std::size_t vb = svg.find("viewBox='0 0 ");
        if (vb == std::string::npos) {
            disagreement = "no screen dump from xterm";
            return v;
        }
        int width = std::atoi(svg.c_str() + vb + 13);
        if (width % 80 != 0) {
            disagreement = "the dump is " + std::to_string(width) + " wide, not 80 cells";
            return v;
        }
        int cw = width / 80;
        std::istringstream in(svg);
        std::string ln;
        int r = -1;
        std::vector<std::vector<std::pair<int, std::string>>> placed(25);
        while (std::getline(in, ln)) {
            std::size_t p;
            if ((p = ln.find("<!-- Row ")) != std::string::npos) {
                r = std::atoi(ln.c_str() + p + 9);
            } else if ((p = ln.find("<text x='")) != std::string::npos && r >= 0 && r < 25) {
                int col = std::atoi(ln.c_str() + p + 9) / cw + 1;
                std::size_t open = ln.find('>', p), close = ln.find("</text>", p);
                if (open != std::string::npos && close != std::string::npos && close > open)
                    placed[static_cast<std::size_t>(r)].push_back({col, unescape(ln.substr(open + 1, close - open - 1))});
            }
        }
        for (std::size_t i = 0; i < 25; i++) {
            std::string &text = v[i];
            int next = 1;
            for (const auto &pc : placed[i]) {
                if (pc.second.empty()) {  // the right half of a wide character
                    next = std::max(next, pc.first + 1);
                    continue;
                }
                text.append(static_cast<std::size_t>(std::max(0, pc.first - next)), ' ');
                next = std::max(next, pc.first) + 1;
                text += pc.second;
            }
            auto counted = cells(text, ambiguous::wide);
            std::size_t k = 0;
            for (const auto &pc : placed[i]) {
                if (pc.second.empty())
                    continue;
                while (k < counted.size() && counted[k].ch == " ")
                    k++;
                if (k < counted.size() && counted[k].col != pc.first && disagreement.empty())
                    disagreement = "row " + std::to_string(i + 1) + ": xterm shows " + pc.second + " in column " +
                                   std::to_string(pc.first) + ", counted here as column " +
                                   std::to_string(counted[k].col) + "\n" + text;
                k++;
            }
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
        }
        return v;
    }

    std::string dir, x;
    pid_t xvfb = 0, xterm = 0;
    mutable std::string disagreement;
};

// The column where text starts in the row, or 0.
int col_of(const row &r, const std::string &text)
{
    std::size_t at = r.text.find(text);
    if (at == std::string::npos)
        return 0;
    for (const cell &c : cells(r))
        if (c.at == at)
            return c.col;
    return 0;
}

// The columns the row takes, trailing blanks not counted.
int width_of(const row &r)
{
    auto v = cells(r);
    return v.empty() ? 0 : v.back().col + v.back().width - 1;
}
int width_of(const std::string &narrow_text) { return width_of(row{narrow_text, ambiguous::narrow}); }

// The character starting in column c, or "" if none starts there.
std::string at(const row &r, int c)
{
    for (const cell &x : cells(r))
        if (x.col == c)
            return x.ch;
    return c > width_of(r) ? " " : "";
}

// What the row shows from column c on.
std::string from(const row &r, int c)
{
    for (const cell &x : cells(r))
        if (x.col >= c)
            return r.text.substr(x.at);
    return "";
}

// The last row holding text, or 0.
int row_of(const terminal &t, const std::string &text)
{
    const auto &rows = t.screen();
    for (int r = 25; r >= 1; r--)
        if (rows[static_cast<std::size_t>(r - 1)].find(text) != std::string::npos)
            return r;
    return 0;
}

std::string utf8_command()
{
    return "LC_ALL=C.UTF-8 exec " + quote(BIASCALC);
}

std::string sjis_command()
{
    return "LC_ALL=C.UTF-8 exec luit -encoding SJIS -- env LOCPATH=" + quote(LOCALE_DIR) + " LC_ALL=ja_JP.SJIS " +
           quote(BIASCALC);
}

// What the Shift_JIS screens need and this machine lacks, or "".  luit must
// turn 83 B6 into Ω at once; the old luit of x11-utils crashes without its
// encoding files.
std::string luit_problem()
{
    if (access(LOCALE_DIR "/ja_JP.SJIS/LC_CTYPE", F_OK) != 0)
        return "the Shift_JIS terminal tests need the tests' Japanese locale, made from the ja_JP source (Debian "
               "package locales)";
    if (!have("luit"))
        return "the Shift_JIS terminal tests need luit (Debian package luit; on Debian 12, x11-utils)";
    if (!have("script"))
        return "the Shift_JIS terminal tests need script, which gives luit its terminal (Debian package bsdutils)";
    int st = 0;
    std::string out = shell("LC_ALL=C.UTF-8 timeout 10 script -qec \"luit -encoding SJIS -- printf '\\203\\266'\" "
                            "/dev/null < /dev/null 2>&1",
                            &st);
    if (out.find("Ω") == std::string::npos)
        return "the Shift_JIS terminal tests need a luit that shows Shift_JIS, which the luit of x11-utils does "
               "with its encodings (Debian package xfonts-encodings); here it ended with status " +
               std::to_string(WEXITSTATUS(st)) + " and wrote \"" + out + "\"";
    return "";
}

// Runs the program and then says how it ended, where the shell's prompt
// would start.  Ctrl+C is caught by the shell only, so the program gets it.
std::string wrapped_command()
{
    return "trap : INT; LC_ALL=C.UTF-8 " + quote(BIASCALC) + "; echo EXIT=$?; exec sleep 600";
}

class Terminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string why = no_pseudo_terminal(); !why.empty())
            GTEST_SKIP() << "the terminal tests need a pseudo-terminal, which this machine does not give (" << why
                         << ")";
        if (!have("tmux"))
            GTEST_SKIP() << "the terminal tests need tmux (Debian package tmux)";
    }
};

class WideTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string why = no_pseudo_terminal(); !why.empty())
            GTEST_SKIP() << "the wide terminal tests need a pseudo-terminal, which this machine does not give ("
                         << why << ")";
        std::string missing = xterm_missing();
        if (!missing.empty())
            GTEST_SKIP() << "the wide terminal tests need Xvfb, xterm and xdotool (Debian packages" << missing << ")";
    }
};

const char *const prompts[] = {"電源電圧      (V)？", "コレクタ電圧  (V)？", "ベース抵抗  (KΩ )？",
                               "コレクタ抵抗(KΩ )？", "電流増幅率       ？", "ﾍﾞｰｽ･ｴﾐｯﾀ電圧 (V)？"};

// The header of a cycle whose banner is on row b.
void expect_header(const terminal &t, int b)
{
    row banner = t.at(b);
    EXPECT_EQ(from(banner, 1), std::string(16, ' ') + "******   Velmorandiskarthen   *****") << t.picture();
    EXPECT_EQ(from(banner, 17).substr(0, 6), "******") << t.picture();
    EXPECT_EQ(from(banner, 26).substr(0, 18), "Velmorandiskarthen") << t.picture();
    EXPECT_EQ(from(banner, 47), "*****") << t.picture();
    EXPECT_EQ(t.at(b + 1), "");
    for (int r = b + 2; r <= b + 4; r++) {
        EXPECT_EQ(at(t.at(r), 11), "=") << "row " << r << "\n" << t.picture();
        EXPECT_EQ(at(t.at(r), 34), "=") << "row " << r << "\n" << t.picture();
    }
    EXPECT_EQ(t.at(b + 5), "");
    EXPECT_EQ(col_of(t.at(b + 6), "知りたい項目以外"), 6) << t.picture();
    EXPECT_EQ(col_of(t.at(b + 6), "（"), 44) << t.picture();
    EXPECT_EQ(width_of(t.at(b + 6)), 70) << t.picture();
    EXPECT_EQ(t.at(b + 7), "");
}

// The six prompts by the name that starts in column 6, and what stands in
// columns 18 to 22 before the ？ of columns 23-24.
const struct {
    const char *name;
    const char *unit;  // from column 18, blanks included
} prompt_parts[] = {
    {"電源電圧", "  (V)"}, {"コレクタ電圧", "  (V)"}, {"ベース抵抗", "(KΩ)"},
    {"コレクタ抵抗", "(KΩ)"}, {"電流増幅率", ""},       {"ﾍﾞｰｽ･ｴﾐｯﾀ電圧", "  (V)"},
};

// Waits for prompt p on row r, checks its columns on any terminal, types the
// entry and checks that it starts in column 26.
void answer(terminal &t, int r, int p, const std::string &entry)
{
    const auto &pp = prompt_parts[p];
    ASSERT_TRUE(t.settle([&] { return col_of(t.at(r), pp.name) != 0 && ends_with(t.at(r).text, "？"); }))
        << "prompt " << pp.name << " on row " << r << "\n"
        << t.picture();
    row pr = t.at(r);
    auto cur = t.cursor();
    if (cur.first != 0) {
        EXPECT_EQ(cur, std::make_pair(r, 26)) << "the cursor after " << pp.name << "\n" << t.picture();
    }
    EXPECT_EQ(col_of(pr, pp.name), 6) << pp.name << "\n" << t.picture();
    EXPECT_EQ(col_of(pr, "？"), 23) << "the ？ of " << pp.name << ", row " << r << "\n" << t.picture();
    // The unit, cell by cell: Ω starts in column 20 and takes 20-21.
    int c = 18;
    for (const cell &u : cells(pp.unit, ambiguous::narrow)) {
        if (u.ch != " ") {
            EXPECT_EQ(at(pr, c), u.ch) << "column " << c << " of " << pp.name << "\n" << t.picture();
        }
        c += u.ch == "Ω" ? 2 : u.width;
    }
    t.type(entry);
    ASSERT_TRUE(t.settle([&] { return ends_with(t.at(r).text, entry); })) << t.picture();
    EXPECT_EQ(from(t.at(r), 26), entry) << "the entry at " << pp.name << "\n" << t.picture();
    t.key("Enter");
}

// A result line, found by its label (in column 6), and where its parts start.
void expect_line(const terminal &t, const char *label, const std::vector<std::pair<const char *, int>> &parts)
{
    int r = row_of(t, label);
    ASSERT_NE(r, 0) << label << "\n" << t.picture();
    EXPECT_EQ(col_of(t.at(r), label), 6) << label << "\n" << t.picture();
    for (const auto &p : parts)
        EXPECT_EQ(col_of(t.at(r), p.first), p.second) << p.first << " on row " << r << "\n" << t.picture();
}

void expect_menu(const terminal &t)
{
    int m = row_of(t, "選択してください。");
    ASSERT_GE(m, 3) << t.picture();
    EXPECT_EQ(col_of(t.at(m - 2), "継続-----1"), 9) << t.picture();
    EXPECT_EQ(col_of(t.at(m - 1), "終了---999"), 9) << t.picture();
    EXPECT_EQ(col_of(t.at(m), "選択してください。"), 9) << t.picture();
}

// Two whole cycles, the second on the scrolled screen: every prompt's ？ in
// columns 23-24, every entry from column 26, the numbers of the result
// lines from column 22 and their units after them (μＡ's Ａ in 29-30).
void two_cycles(terminal &t, const std::string &name)
{
    const std::vector<std::string> first = {"12", "999", "470", "4.7", "100", "0.6"};
    ASSERT_TRUE(t.settle([&] { return ends_with(t.at(9).text, "？"); })) << t.picture();
    expect_header(t, 1);
    for (std::size_t i = 0; i < first.size(); i++) {
        answer(t, 9 + static_cast<int>(i), static_cast<int>(i), first[i]);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    ASSERT_TRUE(t.settle([&] { return row_of(t, "選択してください。") != 0; })) << t.picture();
    expect_line(t, "コレクタ電圧は", {{"6.30", 22}, {"Ｖ", 26}});
    expect_line(t, "コレクタ電流は", {{"1.21", 22}, {"ｍＡ", 26}});
    expect_line(t, "ベース電流は", {{"12.13", 22}, {"μ", 27}, {"Ａ", 29}});
    expect_menu(t);
    t.screenshot(name + "-1");

    t.line("1");
    // The second cycle's header scrolls up from the bottom: its prompts are
    // all on row 25.
    const std::vector<std::string> second = {"9", "4.5", "999", "2.2", "150", "0.65"};
    ASSERT_TRUE(t.settle([&] { return col_of(t.at(25), prompt_parts[0].name) != 0; })) << t.picture();
    ASSERT_EQ(row_of(t, "Velmorandiskarthen"), 17) << t.picture();
    expect_header(t, 17);
    for (std::size_t i = 0; i < second.size(); i++) {
        answer(t, 25, static_cast<int>(i), second[i]);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    ASSERT_TRUE(t.settle([&] { return row_of(t, "選択してください。") > row_of(t, "13.64"); })) << t.picture();
    expect_line(t, "ベース抵抗は", {{"282.33", 22}, {"K", 28}, {"Ω", 29}});
    expect_line(t, "コレクタ電流は", {{"2.05", 22}, {"ｍＡ", 26}});
    expect_line(t, "ベース電流は", {{"13.64", 22}, {"μ", 27}, {"Ａ", 29}});
    expect_menu(t);
    EXPECT_EQ(t.miscounted(), "");
    t.screenshot(name + "-2");
}

TEST_F(Terminal, TwoCyclesLineUp)
{
    tmux_terminal t(utf8_command());
    two_cycles(t, "tmux-utf8");
}

TEST_F(Terminal, TwoCyclesLineUpInShiftJisThroughLuit)
{
    if (std::string why = luit_problem(); !why.empty())
        GTEST_SKIP() << why;
    tmux_terminal t(sjis_command());
    two_cycles(t, "tmux-sjis");
}

TEST_F(WideTerminal, TwoCyclesLineUp)
{
    xterm_terminal t(utf8_command());
    ASSERT_EQ(t.problem, "");
    two_cycles(t, "xterm-utf8");
}

TEST_F(WideTerminal, TwoCyclesLineUpInShiftJisThroughLuit)
{
    if (std::string why = luit_problem(); !why.empty())
        GTEST_SKIP() << why;
    xterm_terminal t(sjis_command());
    ASSERT_EQ(t.problem, "");
    two_cycles(t, "xterm-sjis");
}

// Types the entry at the prompt on row r and checks where both stand and
// where the cursor goes.
void enter(tmux_terminal &t, int r, int prompt, const std::string &entry)
{
    ASSERT_TRUE(t.settle_at(r, 26)) << "prompt " << prompt << "\n" << t.picture();
    EXPECT_EQ(col_of(t.at(r), prompts[prompt]) + width_of(prompts[prompt]) - 2, 23) << t.picture();
    t.type(entry);
    ASSERT_TRUE(t.settle_at(r, 26 + static_cast<int>(entry.size()))) << t.picture();
    EXPECT_EQ(from(t.at(r), 26), entry) << t.picture();
    t.key("Enter");
}

void enter_cycle(tmux_terminal &t, int first_row, const std::vector<std::string> &entries)
{
    for (std::size_t i = 0; i < entries.size(); i++)
        enter(t, first_row + static_cast<int>(i), static_cast<int>(i), entries[i]);
}

TEST_F(Terminal, FirstScreen)
{
    tmux_terminal t(utf8_command());
    ASSERT_TRUE(t.settle_at(9, 26)) << t.picture();
    EXPECT_EQ(t.size(), "80x25\n");
    expect_header(t, 1);
    EXPECT_EQ(col_of(t.at(9), "？"), 23) << t.picture();
}

TEST_F(Terminal, ResultsAndMenu)
{
    tmux_terminal t(utf8_command());
    enter_cycle(t, 9, {"999", "999", "470", "4.7", "100", "0.6"});
    ASSERT_TRUE(t.settle([&] { return row_of(t, "選択してください。") != 0; })) << t.picture();
    int vcc = row_of(t, "電源電圧は");
    ASSERT_NE(vcc, 0) << t.picture();
    EXPECT_EQ(t.at(vcc - 1), "");  // the empty row before each solved value
    EXPECT_EQ(t.at(vcc + 1), "");
    const struct {
        int row;
        const char *number;
    } lines[] = {{vcc, "1997.40"}, {vcc + 2, "999.00"}, {vcc + 3, "212.43"}, {vcc + 4, "2124.26"}};
    for (const auto &l : lines)
        EXPECT_EQ(col_of(t.at(l.row), l.number), 22) << "row " << l.row << "\n" << t.picture();
    EXPECT_EQ(t.at(vcc + 5), "");
    EXPECT_EQ(t.at(vcc + 6), "");
    EXPECT_EQ(width_of(t.at(vcc + 7)), 18) << t.picture();
    EXPECT_EQ(at(t.at(vcc + 7), 18), "1") << t.picture();
    EXPECT_EQ(col_of(t.at(vcc + 8), "999"), 16) << t.picture();
    EXPECT_EQ(width_of(t.at(vcc + 8)), 18) << t.picture();
    EXPECT_EQ(col_of(t.at(vcc + 9), "選択してください。"), 9) << t.picture();
    t.type("999");
    ASSERT_TRUE(t.settle([&] { return t.at(vcc + 10) == "999"; })) << t.picture();
}

TEST_F(Terminal, RefusedValueIsAskedAgain)
{
    tmux_terminal t(utf8_command());
    ASSERT_TRUE(t.settle_at(9, 26)) << t.picture();
    t.line("-1");
    ASSERT_TRUE(t.settle_at(11, 26)) << t.picture();
    EXPECT_EQ(col_of(t.at(9), "-1"), 26) << t.picture();
    EXPECT_EQ(col_of(t.at(10), "入力値が不適です。"), 7) << t.picture();
    EXPECT_EQ(width_of(t.at(10)), 24) << t.picture();
    EXPECT_EQ(col_of(t.at(11), prompts[0]), 6) << t.picture();
}

TEST_F(Terminal, EnterAloneWaitsOnTheNextRow)
{
    tmux_terminal t(utf8_command());
    ASSERT_TRUE(t.settle_at(9, 26)) << t.picture();
    t.key("Enter");
    ASSERT_TRUE(t.settle_at(10, 1)) << t.picture();
    EXPECT_EQ(t.at(10), "");
    t.line("12");
    ASSERT_TRUE(t.settle_at(11, 26)) << t.picture();
    EXPECT_EQ(t.at(10), "12");
    EXPECT_EQ(col_of(t.at(11), prompts[1]), 6) << t.picture();
}

TEST_F(Terminal, TwoNumbersOnOneLine)
{
    tmux_terminal t(utf8_command());
    ASSERT_TRUE(t.settle_at(9, 26)) << t.picture();
    t.line("12 999");
    // The Vc prompt takes 999 at once; the Rb prompt follows on its row.
    ASSERT_TRUE(t.settle_at(10, 51)) << t.picture();
    EXPECT_EQ(col_of(t.at(10), prompts[1]) + width_of(prompts[1]) - 2, 23) << t.picture();
    EXPECT_EQ(col_of(t.at(10), prompts[2]) + width_of(prompts[2]) - 2, 48) << t.picture();
}

TEST_F(Terminal, BackspaceEditsAnEntry)
{
    tmux_terminal t(utf8_command());
    enter_cycle(t, 9, {"12", "999", "470"});
    ASSERT_TRUE(t.settle_at(12, 26)) << t.picture();
    t.type("47");
    t.key("BSpace");
    t.line(".7");
    ASSERT_TRUE(t.settle_at(13, 26)) << t.picture();
    EXPECT_EQ(col_of(t.at(12), "4.7"), 26) << t.picture();
    t.line("100");
    t.line("0.6");
    ASSERT_TRUE(t.settle([&] { return row_of(t, "選択してください。") != 0; })) << t.picture();
    EXPECT_NE(row_of(t, "1.21ｍＡ"), 0) << t.picture();  // Rc was 4.7, not 47.7
}

TEST_F(Terminal, CyclesScrollLeavingTheLast25Rows)
{
    tmux_terminal t(utf8_command());
    ASSERT_TRUE(t.settle_at(9, 26)) << t.picture();
    for (int cycle = 0; cycle < 3; cycle++) {
        t.line("12 999 470 4.7 100 0.6");
        ASSERT_TRUE(t.settle([&] {
            int menu = row_of(t, "選択してください。");
            return menu != 0 && t.cursor() == std::make_pair(menu + 1, 1);
        })) << t.picture();
        t.line("1");
        ASSERT_TRUE(t.settle([&] {
            auto c = t.cursor();
            return c.second == 26 && t.at(c.first).text.find(prompts[0]) != std::string::npos;
        })) << t.picture();
    }
    ASSERT_EQ(t.cursor().first, 25) << t.picture();
    // Selection, three empty rows, the banner: and nothing above the 25 rows.
    EXPECT_EQ(t.at(13), "1") << t.picture();
    for (int r = 14; r <= 16; r++)
        EXPECT_EQ(t.at(r), "") << t.picture();
    expect_header(t, 17);
    // The earlier cycles' banners have scrolled off the top.
    auto rows = t.screen();
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const std::string &r) { return r.find("Velmorandiskarthen") != std::string::npos; }),
              1)
        << t.picture();
}

TEST_F(Terminal, WaysOut)
{
    // The status as the shell says it; after a normal end and after Ctrl+D
    // from column 1 of a fresh row (Ctrl+C echoes ^C at the cursor first).
    const struct {
        const char *name;
        std::function<void(tmux_terminal &)> act;
        const char *status;
        bool fresh_row;
    } ways[] = {
        {"999 at the menu",
         [](tmux_terminal &t) {
             t.line("12 999 470 4.7 100 0.6");
             t.line("999");
         },
         "EXIT=0", true},
        {"Ctrl+D at a prompt", [](tmux_terminal &t) { t.key("C-d"); }, "EXIT=0", true},
        {"Ctrl+C at a prompt", [](tmux_terminal &t) { t.key("C-c"); }, "EXIT=130", false},
    };
    for (const auto &w : ways) {
        tmux_terminal t(wrapped_command());
        ASSERT_TRUE(t.settle_at(9, 26)) << t.picture();
        w.act(t);
        ASSERT_TRUE(t.settle([&] { return row_of(t, "EXIT=") != 0; })) << w.name << "\n" << t.picture();
        int r = row_of(t, "EXIT=");
        if (w.fresh_row) {
            EXPECT_EQ(t.at(r), w.status) << w.name << "\n" << t.picture();
        } else {
            EXPECT_EQ(from(t.at(r), col_of(t.at(r), "EXIT=")), w.status) << w.name << "\n" << t.picture();
        }
    }
}

}  // namespace
