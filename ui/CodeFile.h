#pragma once

#include <QString>

// A program file read for the code view: its text, or why it cannot be
// shown.
struct TCodeFile {
    QString Text;
    QString Error;  // empty when read
};

// The largest file taken: ten times a program of every task, and more than a
// learner writes by hand.
constexpr qint64 kLargestCodeFile = 10 * 1024 * 1024;

// Reads a regular file of at most kLargestCodeFile bytes, in UTF-8 or
// Windows-1251 as its bytes tell, with any line ends.
TCodeFile ReadCodeFile(const QString& path);
