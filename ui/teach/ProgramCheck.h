#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "CompilerOutput.h"
#include "GenerationOptions.h"

class QThread;

// What a check of the code view's program came to, for the window: a row a
// test (an error for a failed one, a note for a passed one; the line of a
// runtime error), or the compiler's messages, or a failure for a box.
struct TCheckOutcome {
    QString Failure;  // the check could not be made: no compiler, a reference that does not compile
    bool CompileFailed = false;
    QList<TCompilerMessage> Rows;
    int Passed = 0;
    int Tests = 0;
    QString Status;  // "Тесты: 5 из 6 верно"
};

// Checks a program against the reference of a set of choices on their
// tests, as kodrel-gen --check does with the same choices, on a thread of
// its own: the window stays responsive. One check at a time.
class TProgramCheck : public QObject {
    Q_OBJECT

public:
    explicit TProgramCheck(QObject* parent = nullptr);
    ~TProgramCheck() override;  // waits for a check under way

    // Starts a check of the program's bytes, as a save would write them;
    // false while another one runs.
    bool Start(const kodrel::TGenerationOptions& options, const QByteArray& source);
    bool Running() const { return thread_ != nullptr; }

signals:
    void Finished(const TCheckOutcome& outcome);

private:
    QThread* thread_ = nullptr;
};
