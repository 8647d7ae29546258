// The console window that the program has to itself on Windows, and its
// stay at the end, as the old program's window stayed on screen.
#include "winconsole.h"

#include <cstdlib>
#include <cwchar>
#include <windows.h>

namespace {

bool own = false;  // the program has a window of its own
HANDLE in = INVALID_HANDLE_VALUE, out = INVALID_HANDLE_VALUE;  // the window's keys and screen
wchar_t name[MAX_PATH];
// 1 once a stay has begun, by the end or by Ctrl+C: one stay a run.
LONG staying = 0;
// 1 once Ctrl+C or Ctrl+Break has stopped the dialogue; held is set once
// the dialogue's thread waits in winconsole_hold, after its last write.
LONG stopped = 0;
HANDLE held = nullptr;
HANDLE dialogue = nullptr;  // the dialogue's thread, whose read they cancel

// The program's file name, without its folder or ".exe".
void find_name()
{
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        std::wcscpy(name, L"biascalc");
        return;
    }
    const wchar_t *base = path;
    for (const wchar_t *p = path; *p != L'\0'; p++)
        if (*p == L'\\' || *p == L'/')
            base = p + 1;
    std::wcscpy(name, base);
    std::size_t len = std::wcslen(name);
    if (len > 4 && _wcsicmp(name + len - 4, L".exe") == 0)
        name[len - 4] = L'\0';
}

bool modifier(WORD vk)
{
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LWIN || vk == VK_RWIN ||
           vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL;
}

void stay()
{
    wchar_t title[MAX_PATH + 16] = L"(Inactive ";
    std::wcscat(title, name);
    std::wcscat(title, L")");
    SetConsoleTitleW(title);

    // Under the last screen, from a fresh row.
    CONSOLE_SCREEN_BUFFER_INFO info;
    const wchar_t *say = L"\r\n何かキーを押すと、このウィンドウを閉じます。\r\nPress any key to close this window.";
    if (GetConsoleScreenBufferInfo(out, &info) != 0 && info.dwCursorPosition.X == 0)
        say += 2;
    DWORD n;
    WriteConsoleW(out, say, static_cast<DWORD>(std::wcslen(say)), &n, nullptr);

    // Keys typed before (the rest of a pasted batch) close nothing; from
    // here Ctrl+C is a key like any other.
    FlushConsoleInputBuffer(in);
    SetConsoleMode(in, 0);
    INPUT_RECORD r;
    while (ReadConsoleInputW(in, &r, 1, &n) != 0 && n == 1)
        if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown != 0 &&
            !modifier(r.Event.KeyEvent.wVirtualKeyCode))
            break;
}

void wait_for_the_end()
{
    SetEvent(held);
    Sleep(INFINITE);
}

void stay_at_exit()
{
    if (InterlockedExchange(&staying, 1) == 0)
        stay();
    else
        wait_for_the_end();  // Ctrl+C's stay ends the program
}

// Ctrl+C and Ctrl+Break: the dialogue stopped where it is, the stay, then
// the system's own ending (after the handlers registered before this one).
// Windows cancels a read at the window itself; wine's, which neither it nor
// CancelSynchronousIo cancels, is ended by an Enter of our own, so that it
// takes none of the stay's keys.  (One during the end's stay is a key of
// that stay.)  Closing the window ends the program at once.
BOOL WINAPI on_console_event(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    if (InterlockedExchange(&staying, 1) != 0)
        return TRUE;
    InterlockedExchange(&stopped, 1);
    CancelSynchronousIo(dialogue);
    INPUT_RECORD enter[2] = {};
    for (int i = 0; i < 2; i++) {
        enter[i].EventType = KEY_EVENT;
        enter[i].Event.KeyEvent.bKeyDown = i == 0 ? TRUE : FALSE;
        enter[i].Event.KeyEvent.wRepeatCount = 1;
        enter[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
        enter[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
    }
    DWORD n;
    WriteConsoleInputW(in, enter, 2, &n);
    WaitForSingleObject(held, INFINITE);
    stay();
    return FALSE;
}

}  // namespace

void winconsole_open()
{
    DWORD mode, ids[2];
    if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) == 0 ||
        GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) == 0 || GetConsoleProcessList(ids, 2) != 1)
        return;
    in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
    out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || held == nullptr ||
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &dialogue, 0, FALSE,
                        DUPLICATE_SAME_ACCESS) == 0)
        return;
    own = true;
    find_name();
    SetConsoleTitleW(name);
    std::atexit(stay_at_exit);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

void winconsole_hold(bool cancelled)
{
    if (own && (cancelled || stopped != 0))
        wait_for_the_end();  // the stay ends the program
}
