#pragma once

#include <QString>
#include <QStringList>

// Where Free Pascal is and what it is called with.

// The compiler that F9 uses, or why there is none.
struct TFoundCompiler {
    QString Path;     // empty when not found
    QString Failure;  // the error box's text when not found
};

// The executable that KODREL_FPC names (a path, or a name on PATH), else
// "fpc" on PATH.
TFoundCompiler FindCompiler();

// An executable named by a path, or found on PATH by its name; empty when
// there is none.
QString FindExecutable(const QString& name);

// Free Pascal's Russian message file beside a compiler, empty when none.
QString FindMessageFile(const QString& compiler);

// The compiler's switches besides the source's name: range, overflow and
// input/output checks with line information, the messages with their
// numbers, and the message file where there is one.
QStringList CompilerArguments(const QString& messageFile);
