#pragma once

#include <QString>

// The window the learner's program runs in: a terminal emulator on Linux, a
// console window of its own on Windows, with kodrel-run holding it open.
//
// The terminal is the one TERMINAL names (a program and its arguments,
// called with "-e"), else the first found of x-terminal-emulator,
// gnome-terminal, konsole, xfce4-terminal and xterm. Every one is started
// with an argument list, never through a shell.

// kodrel-run beside the application.
QString DefaultConsoleProgram();

// Starts `console` (kodrel-run) with the program in a terminal window, in
// `folder`; the failure for the error box, or an empty text when started.
QString StartInTerminal(const QString& console, const QString& program, const QString& folder);
