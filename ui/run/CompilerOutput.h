#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One message of the compiler that concerns the program: its line as the
// compiler printed it (the message's number left out), and the line and
// column it names (the column 0 when it names none).
struct TCompilerMessage {
    enum TKind { Error, Fatal, Warning, Note, Hint };
    TKind Kind = Error;
    int Line = 0;
    int Column = 0;
    int Number = 0;  // Free Pascal's number of the message, 0 when not shown
    QString Text;
    bool IsError() const { return Kind == Error || Kind == Fatal; }
};

// The words that Free Pascal puts before a message of each kind: the English
// ones always, and those of a message file ("Ошибка", "Внимание", ...).
class TCompilerKindWords {
public:
    TCompilerKindWords();
    // Adds the words of a Free Pascal message file (general_i_error=...);
    // false when it cannot be read.
    bool AddMessageFile(const QString& path);
    std::optional<TCompilerMessage::TKind> Kind(const QString& word) const;

private:
    QList<QPair<QString, TCompilerMessage::TKind>> words_;
};

// What one line of the compiler's output is.
struct TCompilerLine {
    // A message about the source file, to be listed and counted.
    std::optional<TCompilerMessage> Message;
    // A failure of the compiler or its tools, not of the program: the linker
    // missing or failing, a file that cannot be written, a full disk.
    bool ToolFailure = false;
    int Number = 0;  // the failure's number, where the compiler shows it
};

// One line of the compiler's output as text. Free Pascal writes UTF-8 on
// Linux, and so does the compiler shipped for Windows into a pipe; another
// installation of Free Pascal on Windows writes in the code page of its
// console (ConsoleBytesToUtf8), and a line that is not UTF-8 is read in it.
QString DecodeCompilerLine(const QByteArray& bytes);

// Reads one line of Free Pascal's output (a CR at its end is dropped):
// "prog.pas(12,9) Error: (3203) Illegal expression", with or without the
// number, in English or in the message file's words. The compiler's closing
// summary ("There were 1 errors compiling module") and messages about other
// files are no messages about the program.
TCompilerLine ParseCompilerLine(const QString& line, const QString& sourceName, const TCompilerKindWords& words);

// Every line of an output, in the compiler's order.
QList<TCompilerMessage> ParseCompilerOutput(const QString& output, const QString& sourceName,
                                            const TCompilerKindWords& words = TCompilerKindWords());
