#pragma once

#include <QString>
#include <QStringList>

// Where Free Pascal is and what it is called with: the Qt-free search and
// switches of platform/CompilerSwitches, which kodrel-gen's checks share,
// and the boxes' words for a compiler that is not there.

// The compiler that F9 uses, or why there is none.
struct TFoundCompiler {
    QString Path;     // empty when not found
    QString Failure;  // the error box's text when not found, naming where F9 looked
};

// Where the search looks besides KODREL_FPC and PATH; a test sets its own.
struct TCompilerSearch {
    QString ApplicationFolder;  // kodrel's own folder, with the shipped fpc folder (Windows)
    QString SystemDrive;        // the drive of C:\FPC and C:\lazarus (Windows), as "C:"
};

// kodrel's own folder and the system's drive.
TCompilerSearch DefaultCompilerSearch();

// The executable that KODREL_FPC names (a path, or a name on PATH); else on
// Windows the compiler shipped beside kodrel.exe
// (fpc\bin\x86_64-win64\ppcx64.exe), "fpc" on PATH, then the newest version
// in a Free Pascal or Lazarus installation (C:\FPC\<version>\bin\<target>,
// C:\lazarus\fpc\<version>\bin\<target>, 64-bit before 32-bit); elsewhere
// "fpc" on PATH.
TFoundCompiler FindCompiler(const TCompilerSearch& search = DefaultCompilerSearch());

// An executable named by a path, or found on PATH by its name; empty when
// there is none.
QString FindExecutable(const QString& name);

// Free Pascal's Russian message file beside a compiler, empty when none.
QString FindMessageFile(const QString& compiler);

// The compiler's switches besides the source's name: range, overflow and
// input/output checks with line information, the messages with their
// numbers, and the message file where there is one.
QStringList CompilerArguments(const QString& messageFile);
