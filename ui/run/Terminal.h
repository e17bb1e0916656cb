#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "RunSupport.h"

// The window the learner's program runs in: a terminal emulator on Linux, a
// console window of its own on Windows, with kodrel-run holding it open.
//
// The terminal is the one TERMINAL names (a program and its arguments),
// else the first found of x-terminal-emulator, gnome-terminal, konsole,
// xfce4-terminal and xterm. Each known terminal is called its own way, known
// by its program's base name or, for a link such as x-terminal-emulator, by
// that of the program it leads to; any other one gets "-e" before the
// command. Every one is started with an argument list, never through a
// shell.

// How a terminal takes the command it is to run with its arguments.
struct TTerminalKind {
    const char* Name;    // the program's base name
    const char* Before;  // the word before the command's words: "-e", "-x", "--", or none
    // It may end at once, having handed the command to an instance of it
    // that runs already (or to a server of its own).
    bool HandsOver;
    // It keeps its window open after the command has ended: kodrel-run is
    // told so with --window-stays.
    bool KeepsWindow;
};

// The terminals known by name.
const TTerminalKind* KnownTerminals(int& count);
// The kind of the terminal program at `path`; null for one not known.
const TTerminalKind* TerminalKindOf(const QString& path);

// A terminal given the program to run.
struct TTerminalStart {
    QString Failure;  // the error box's text, empty when started
    QString Name;     // the terminal's program, as found
    const TTerminalKind* Kind = nullptr;  // null for one not known
    // The terminal's process, where it can be looked after (not on
    // Windows), and the file its own output goes to.
    std::shared_ptr<kodrel::os::TChildProcess> Process;
    QString Output;
};

// kodrel-run beside the application.
QString DefaultConsoleProgram();

// The words a terminal of that kind is called with to run `console` with
// the program: the terminal's own arguments, the word before the command,
// the console program, "--window-stays" where the terminal keeps its window,
// and the program.
QStringList TerminalArguments(const TTerminalKind* kind, const QStringList& own, const QString& console,
                              const QString& program);

// Starts `console` (kodrel-run) with the program in a terminal window, in
// `folder`, the terminal's output going into a file there.
TTerminalStart StartInTerminal(const QString& console, const QString& program, const QString& folder);
