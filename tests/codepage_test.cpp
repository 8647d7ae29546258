// Windows: a console on another code page than 932 is switched to UTF-8
// while the program runs, and must be back on its own code page however the
// program ends: at its end, after a failed write, at a fault, at Ctrl+C.
// Each ending is a child process
// (this program again, told which); the parent, on the same console, reads
// the code page after it and writes what it found to the report file.  Run
// where there is a console (the tests start it under script).
//
// usage: codepage_test REPORT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <io.h>
#include <windows.h>

#include "conio.h"

namespace {

int child(const char *how)
{
    conio_open();
    if (GetConsoleOutputCP() != CP_UTF8) {
        std::printf("the console was not switched to UTF-8\n");
        return 2;
    }
    if (std::strcmp(how, "write") == 0) {
        _close(1);
        conio_write("x", 1);  // fails: ends the program with status 1
    } else if (std::strcmp(how, "fault") == 0) {
        conio_fault("a planted fault");
    } else if (std::strcmp(how, "ctrl-c") == 0) {
        SetConsoleCtrlHandler(nullptr, FALSE);  // the parent ignores Ctrl+C; this one must not
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        Sleep(10000);  // the console's handling ends the program meanwhile
        return 4;
    }
    return 0;  // "end": the program's own end
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3)
        return child(argv[2]);
    std::FILE *report = argc == 2 ? std::fopen(argv[1], "w") : nullptr;
    if (report == nullptr)
        return 1;
    if (GetConsoleOutputCP() == 0) {
        std::fprintf(report, "no console: this test must run on one\n");
        return 1;
    }
    int failures = 0;
    SetConsoleCtrlHandler(nullptr, TRUE);  // the children's Ctrl+C reaches this one too
    // This program's own path, in UTF-16: the folder may hold characters
    // that the ANSI code page lacks.
    wchar_t self[32768];
    DWORD n = GetModuleFileNameW(nullptr, self, sizeof self / sizeof self[0]);
    if (n == 0 || n >= sizeof self / sizeof self[0]) {
        std::fprintf(report, "cannot read this program's path\n");
        return 1;
    }
    for (const char *how : {"end", "write", "fault", "ctrl-c"}) {
        SetConsoleOutputCP(437);
        std::wstring cmd = L"\"" + std::wstring(self, n) + L"\" child ";
        for (const char *c = how; *c != '\0'; c++)
            cmd += static_cast<wchar_t>(*c);
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
            std::fprintf(report, "cannot start the child %s (error %lu)\n", how,
                         static_cast<unsigned long>(GetLastError()));
            return 1;
        }
        if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) {
            std::fprintf(report, "%-5s had not ended after 30 s\n", how);
            TerminateProcess(pi.hProcess, 5);
            WaitForSingleObject(pi.hProcess, 5000);
        }
        DWORD status = 0;
        GetExitCodeProcess(pi.hProcess, &status);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        UINT cp = GetConsoleOutputCP();
        std::fprintf(report, "%-5s status %lu, code page after: %u\n", how, static_cast<unsigned long>(status), cp);
        if (cp != 437 || status == 2 || status == 4 || status == 5)
            failures++;
    }
    std::fprintf(report, failures == 0 ? "every way out restored it\n" : "not restored\n");
    std::fclose(report);
    return failures == 0 ? 0 : 1;
}
