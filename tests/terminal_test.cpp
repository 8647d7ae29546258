// The calculator as a person sees it: typed at in a real terminal of 80
// columns and 25 rows (tmux), and read off the screen.  Columns are counted
// as the terminal shows them: a full-width character takes two.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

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

// One row of the screen, cut into the characters it shows, each with the
// column it starts in.
struct cell {
    std::string ch;
    std::size_t at;  // its first byte in the row
    int col, width;
};

std::vector<cell> cells(const std::string &row)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::vector<cell> v;
    std::mbstate_t st{};
    int col = 1;
    for (std::size_t i = 0; i < row.size();) {
        wchar_t w;
        std::size_t n = std::mbrtowc(&w, row.data() + i, row.size() - i, &st);
        if (n == 0 || n > 4)
            n = 1, w = L'?';
        int width = wcwidth(w) < 0 ? 1 : wcwidth(w);
        v.push_back({row.substr(i, n), i, col, width});
        col += width;
        i += n;
    }
    return v;
}

// A detached tmux session of exactly 80x25 running one command, on a server
// of its own.
struct terminal {
    std::string dir, tmux;

    explicit terminal(const std::string &command)
    {
        char tmpl[] = "/tmp/biascalc-term-XXXXXX";
        dir = mkdtemp(tmpl);
        std::FILE *conf = std::fopen((dir + "/tmux.conf").c_str(), "w");
        std::fputs("set -g status off\nset -g remain-on-exit on\n", conf);
        std::fclose(conf);
        tmux = "tmux -u -f " + quote(dir + "/tmux.conf") + " -S " + quote(dir + "/sock");
        shell(tmux + " new-session -d -x 80 -y 25 " + quote(command));
    }
    ~terminal()
    {
        shell(tmux + " kill-server 2>/dev/null");
        shell("rm -rf " + quote(dir));
    }

    void type(const std::string &text) { shell(tmux + " send-keys -t 0 -l -- " + quote(text)); }
    void key(const char *name) { shell(tmux + " send-keys -t 0 " + name); }
    void line(const std::string &text)
    {
        type(text);
        key("Enter");
    }

    std::vector<std::string> screen() const
    {
        std::string s = shell(tmux + " capture-pane -p -t 0");
        std::vector<std::string> rows;
        std::size_t pos = 0;
        while (pos < s.size() && rows.size() < 25) {
            std::size_t end = s.find('\n', pos);
            rows.push_back(s.substr(pos, end - pos));
            pos = end == std::string::npos ? s.size() : end + 1;
        }
        rows.resize(25);
        return rows;
    }
    std::string row(int r) const { return screen()[static_cast<std::size_t>(r - 1)]; }

    // The cursor, as row and column from 1.
    std::pair<int, int> cursor() const
    {
        int x = 0, y = 0;
        std::sscanf(shell(tmux + " display -p -t 0 '#{cursor_x} #{cursor_y}'").c_str(), "%d %d", &x, &y);
        return {y + 1, x + 1};
    }

    std::string size() const { return shell(tmux + " display -p -t 0 '#{pane_width}x#{pane_height}'"); }

    // Polls until pred holds on a screen that no longer changes.
    bool settle(const std::function<bool()> &pred) const
    {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<std::string> last;
        while (std::chrono::steady_clock::now() < give_up) {
            std::vector<std::string> now = screen();
            if (now == last && pred())
                return true;
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        return false;
    }
    bool settle_at(int r, int c) const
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
        std::vector<std::string> rows = screen();
        for (int r = 1; r <= 25; r++) {
            char num[8];
            std::snprintf(num, sizeof num, "%3d |", r);
            p += num + rows[static_cast<std::size_t>(r - 1)] + "\n";
        }
        auto cur = cursor();
        return p + "cursor at row " + std::to_string(cur.first) + ", column " +
               std::to_string(cur.second) + "\n";
    }
};

// The column where text starts in the row, or 0.
int col_of(const std::string &row, const std::string &text)
{
    std::size_t at = row.find(text);
    if (at == std::string::npos)
        return 0;
    for (const cell &x : cells(row))
        if (x.at == at)
            return x.col;
    return 0;
}

// The columns the row takes, trailing blanks not counted.
int width_of(const std::string &row)
{
    auto v = cells(row);
    return v.empty() ? 0 : v.back().col + v.back().width - 1;
}

// The character starting in column c, or "" if none starts there.
std::string at(const std::string &row, int c)
{
    for (const cell &x : cells(row))
        if (x.col == c)
            return x.ch;
    return c > width_of(row) ? " " : "";
}

// What the row shows from column c on.
std::string from(const std::string &row, int c)
{
    for (const cell &x : cells(row))
        if (x.col >= c)
            return row.substr(x.at);
    return "";
}

// The last row holding text, or 0.
int row_of(const terminal &t, const std::string &text)
{
    auto rows = t.screen();
    for (int r = 25; r >= 1; r--)
        if (rows[static_cast<std::size_t>(r - 1)].find(text) != std::string::npos)
            return r;
    return 0;
}

std::string utf8_command()
{
    return "LC_ALL=C.UTF-8 exec " + quote(BIASCALC);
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
        int st = 0;
        shell("tmux -V >/dev/null 2>&1", &st);
        ASSERT_EQ(st, 0) << "tmux is not installed (Debian package tmux): the terminal tests need it";
    }
};

const char *const prompts[] = {"電源電圧      (V)？", "コレクタ電圧  (V)？", "ベース抵抗  (KΩ )？",
                               "コレクタ抵抗(KΩ )？", "電流増幅率       ？", "ﾍﾞｰｽ･ｴﾐｯﾀ電圧 (V)？"};

// The header of a cycle whose banner is on row b.
void expect_header(const terminal &t, int b)
{
    std::string banner = t.row(b);
    EXPECT_EQ(from(banner, 1), std::string(16, ' ') + "******   Velmorandiskarthen   *****") << t.picture();
    EXPECT_EQ(from(banner, 17).substr(0, 6), "******") << t.picture();
    EXPECT_EQ(from(banner, 26).substr(0, 18), "Velmorandiskarthen") << t.picture();
    EXPECT_EQ(from(banner, 47), "*****") << t.picture();
    EXPECT_EQ(t.row(b + 1), "");
    for (int r = b + 2; r <= b + 4; r++) {
        EXPECT_EQ(at(t.row(r), 11), "=") << "row " << r << "\n" << t.picture();
        EXPECT_EQ(at(t.row(r), 34), "=") << "row " << r << "\n" << t.picture();
    }
    EXPECT_EQ(t.row(b + 5), "");
    EXPECT_EQ(col_of(t.row(b + 6), "知りたい項目以外"), 6) << t.picture();
    EXPECT_EQ(col_of(t.row(b + 6), "（"), 44) << t.picture();
    EXPECT_EQ(width_of(t.row(b + 6)), 70) << t.picture();
    EXPECT_EQ(t.row(b + 7), "");
}

// Types the entry at the prompt on row r and checks where both stand.
void enter(terminal &t, int r, int prompt, const std::string &entry)
{
    ASSERT_TRUE(t.settle_at(r, 26)) << "prompt " << prompt << "\n" << t.picture();
    EXPECT_EQ(col_of(t.row(r), prompts[prompt]) + width_of(prompts[prompt]) - 2, 23) << t.picture();
    t.type(entry);
    ASSERT_TRUE(t.settle_at(r, 26 + static_cast<int>(entry.size()))) << t.picture();
    EXPECT_EQ(from(t.row(r), 26), entry) << t.picture();
    t.key("Enter");
}

void enter_cycle(terminal &t, int first_row, const std::vector<std::string> &entries)
{
    for (std::size_t i = 0; i < entries.size(); i++)
        enter(t, first_row + static_cast<int>(i), static_cast<int>(i), entries[i]);
}

TEST_F(Terminal, FirstScreen)
{
    terminal t(utf8_command());
    ASSERT_TRUE(t.settle_at(9, 26)) << t.picture();
    EXPECT_EQ(t.size(), "80x25\n");
    expect_header(t, 1);
    EXPECT_EQ(col_of(t.row(9), "？"), 23) << t.picture();
}

TEST_F(Terminal, PromptsLineUpOnEveryCycle)
{
    terminal t(utf8_command());
    enter_cycle(t, 9, {"12", "999", "470", "4.7", "100", "0.6"});
    ASSERT_TRUE(t.settle([&] { return row_of(t, "選択してください。") != 0; })) << t.picture();
    t.line("1");
    // The second cycle's header scrolls up from the bottom: its last prompt
    // row is row 25.
    ASSERT_TRUE(t.settle_at(25, 26)) << t.picture();
    ASSERT_EQ(row_of(t, "Velmorandiskarthen"), 17) << t.picture();
    expect_header(t, 17);
    for (int i = 0; i < 6; i++) {
        std::vector<std::string> e = {"9", "4.5", "999", "2.2", "150", "0.65"};
        enter(t, 25, i, e[static_cast<std::size_t>(i)]);
        if (i < 5) {
            ASSERT_TRUE(t.settle([&] { return t.row(25).find(prompts[i + 1]) != std::string::npos; }))
                << t.picture();
        }
    }
}

TEST_F(Terminal, ResultsAndMenu)
{
    terminal t(utf8_command());
    enter_cycle(t, 9, {"999", "999", "470", "4.7", "100", "0.6"});
    ASSERT_TRUE(t.settle([&] { return row_of(t, "選択してください。") != 0; })) << t.picture();
    int vcc = row_of(t, "電源電圧は");
    ASSERT_NE(vcc, 0) << t.picture();
    EXPECT_EQ(t.row(vcc - 1), "");  // the empty row before each solved value
    EXPECT_EQ(t.row(vcc + 1), "");
    const struct {
        int row;
        const char *number;
    } lines[] = {{vcc, "1997.40"}, {vcc + 2, "999.00"}, {vcc + 3, "212.43"}, {vcc + 4, "2124.26"}};
    for (const auto &l : lines)
        EXPECT_EQ(col_of(t.row(l.row), l.number), 22) << "row " << l.row << "\n" << t.picture();
    EXPECT_EQ(t.row(vcc + 5), "");
    EXPECT_EQ(t.row(vcc + 6), "");
    EXPECT_EQ(width_of(t.row(vcc + 7)), 18) << t.picture();
    EXPECT_EQ(at(t.row(vcc + 7), 18), "1") << t.picture();
    EXPECT_EQ(col_of(t.row(vcc + 8), "999"), 16) << t.picture();
    EXPECT_EQ(width_of(t.row(vcc + 8)), 18) << t.picture();
    EXPECT_EQ(col_of(t.row(vcc + 9), "選択してください。"), 9) << t.picture();
    t.type("999");
    ASSERT_TRUE(t.settle([&] { return t.row(vcc + 10) == "999"; })) << t.picture();
}

TEST_F(Terminal, RefusedValueIsAskedAgain)
{
    terminal t(utf8_command());
    ASSERT_TRUE(t.settle_at(9, 26)) << t.picture();
    t.line("-1");
    ASSERT_TRUE(t.settle_at(11, 26)) << t.picture();
    EXPECT_EQ(col_of(t.row(9), "-1"), 26) << t.picture();
    EXPECT_EQ(col_of(t.row(10), "入力値が不適です。"), 7) << t.picture();
    EXPECT_EQ(width_of(t.row(10)), 24) << t.picture();
    EXPECT_EQ(col_of(t.row(11), prompts[0]), 6) << t.picture();
}

TEST_F(Terminal, EnterAloneWaitsOnTheNextRow)
{
    terminal t(utf8_command());
    ASSERT_TRUE(t.settle_at(9, 26)) << t.picture();
    t.key("Enter");
    ASSERT_TRUE(t.settle_at(10, 1)) << t.picture();
    EXPECT_EQ(t.row(10), "");
    t.line("12");
    ASSERT_TRUE(t.settle_at(11, 26)) << t.picture();
    EXPECT_EQ(t.row(10), "12");
    EXPECT_EQ(col_of(t.row(11), prompts[1]), 6) << t.picture();
}

TEST_F(Terminal, TwoNumbersOnOneLine)
{
    terminal t(utf8_command());
    ASSERT_TRUE(t.settle_at(9, 26)) << t.picture();
    t.line("12 999");
    // The Vc prompt takes 999 at once; the Rb prompt follows on its row.
    ASSERT_TRUE(t.settle_at(10, 51)) << t.picture();
    EXPECT_EQ(col_of(t.row(10), prompts[1]) + width_of(prompts[1]) - 2, 23) << t.picture();
    EXPECT_EQ(col_of(t.row(10), prompts[2]) + width_of(prompts[2]) - 2, 48) << t.picture();
}

TEST_F(Terminal, BackspaceEditsAnEntry)
{
    terminal t(utf8_command());
    enter_cycle(t, 9, {"12", "999", "470"});
    ASSERT_TRUE(t.settle_at(12, 26)) << t.picture();
    t.type("47");
    t.key("BSpace");
    t.line(".7");
    ASSERT_TRUE(t.settle_at(13, 26)) << t.picture();
    EXPECT_EQ(col_of(t.row(12), "4.7"), 26) << t.picture();
    t.line("100");
    t.line("0.6");
    ASSERT_TRUE(t.settle([&] { return row_of(t, "選択してください。") != 0; })) << t.picture();
    EXPECT_NE(row_of(t, "1.21ｍＡ"), 0) << t.picture();  // Rc was 4.7, not 47.7
}

TEST_F(Terminal, CyclesScrollLeavingTheLast25Rows)
{
    terminal t(utf8_command());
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
            return c.second == 26 && t.row(c.first).find(prompts[0]) != std::string::npos;
        })) << t.picture();
    }
    ASSERT_EQ(t.cursor().first, 25) << t.picture();
    // Selection, three empty rows, the banner: and nothing above the 25 rows.
    EXPECT_EQ(t.row(13), "1") << t.picture();
    for (int r = 14; r <= 16; r++)
        EXPECT_EQ(t.row(r), "") << t.picture();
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
        std::function<void(terminal &)> act;
        const char *status;
        bool fresh_row;
    } ways[] = {
        {"999 at the menu",
         [](terminal &t) {
             t.line("12 999 470 4.7 100 0.6");
             t.line("999");
         },
         "EXIT=0", true},
        {"Ctrl+D at a prompt", [](terminal &t) { t.key("C-d"); }, "EXIT=0", true},
        {"Ctrl+C at a prompt", [](terminal &t) { t.key("C-c"); }, "EXIT=130", false},
    };
    for (const auto &w : ways) {
        terminal t(wrapped_command());
        ASSERT_TRUE(t.settle_at(9, 26)) << t.picture();
        w.act(t);
        ASSERT_TRUE(t.settle([&] { return row_of(t, "EXIT=") != 0; })) << w.name << "\n" << t.picture();
        int r = row_of(t, "EXIT=");
        if (w.fresh_row) {
            EXPECT_EQ(t.row(r), w.status) << w.name << "\n" << t.picture();
        } else {
            EXPECT_EQ(from(t.row(r), col_of(t.row(r), "EXIT=")), w.status) << w.name << "\n" << t.picture();
        }
    }
}

TEST_F(Terminal, FirstScreenInShiftJisThroughLuit)
{
    int st = 0;
    shell("command -v luit >/dev/null 2>&1", &st);
    ASSERT_EQ(st, 0) << "luit is not installed (Debian package luit): this test needs it";
    terminal t("LC_ALL=C.UTF-8 exec luit -encoding SJIS -- env LOCPATH=" + quote(LOCALE_DIR) +
               " LC_ALL=ja_JP.SJIS " + quote(BIASCALC));
    ASSERT_TRUE(t.settle_at(9, 26)) << t.picture();
    expect_header(t, 1);
    EXPECT_EQ(col_of(t.row(9), "？"), 23) << t.picture();
    EXPECT_EQ(col_of(t.row(9), "電源電圧"), 6) << t.picture();
}

}  // namespace
