// The console window that the program has to itself on Windows: the one
// that Explorer opens for it on a double-click (the device, conio.cpp,
// sets it up).
//
// Promises:
//  - winconsole_open() tells whether the program has a console of its own:
//    its input and output both that console, and the program the console's
//    only process.  Started from cmd or PowerShell it shares their console,
//    and with a pipe or a file either way it writes or reads elsewhere:
//    then it does nothing at all.  Otherwise it names the window by the
//    program's file name (no folder, no ".exe") and sets up the stay: at
//    the program's end (after the exit handlers registered after it, the
//    console's last flush among them) and at Ctrl+C or Ctrl+Break, the
//    window's title becomes "(Inactive NAME)", a line in Japanese and one
//    in English under the last screen say that a key closes the window, and
//    the program waits for one key pressed from then on (a modifier alone
//    is none); closing the window ends it too.  Nothing of this goes into
//    the program's output: it is written to the window, in UTF-16, whatever
//    the code page.  Called once, before the program's first byte goes out.
//  - winconsole_hold(cancelled): the device calls it before each write and
//    read, and after a read that the console cancelled (cancelled true:
//    Ctrl+C and Ctrl+Break cancel a read at the window).  Once they have
//    stopped the dialogue in a window of its own, the calling thread waits
//    there for the stay to end the program: nothing more is written or
//    read.  Otherwise it returns at once.
#ifndef BIASCALC_WINCONSOLE_H
#define BIASCALC_WINCONSOLE_H

void winconsole_open();
void winconsole_hold(bool cancelled);

#endif
