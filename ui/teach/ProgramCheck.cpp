/*
 * Runs a check of a program on a worker thread and turns its report into rows and a status line
 * for the window. Start copies its input into the thread, which looks for a compiler, makes the
 * reference tests and checks the program against them. The outcome goes back as a call queued to
 * the application's thread, where thread_ is cleared and Finished emitted. So thread_ is changed
 * only outside the worker.
 */
#include "ProgramCheck.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include "Check.h"

namespace {

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// What is typed, on one line.
QString InputLine(const std::string& input)
{
    // Line breaks and runs of spaces become single spaces: "3\n4\n" is shown as "3 4".
    return Text(input).simplified();
}

// The first case that applies decides: a failure leaves everything else at its defaults, a compile
// error gives the compiler's rows with Passed at 0, and otherwise each result gives a row.
TCheckOutcome Outcome(const kodrel::teach::TCheckReport& report, const std::string& failure,
                      const std::string& messageFile)
{
    TCheckOutcome outcome;
    if (!failure.empty() || !report.Failure.empty()) {
        outcome.Failure = Text(failure.empty() ? report.Failure : failure);
        return outcome;
    }
    outcome.Tests = int(report.Tests.size());
    if (report.CompileFailed) {
        outcome.CompileFailed = true;
        QString output;
        for (const std::string& line : report.CompilerMessages)
            output += Text(line) + QLatin1Char('\n');
        TCompilerKindWords words;
        if (!messageFile.empty())
            words.AddMessageFile(Text(messageFile));
        outcome.Rows = ParseCompilerOutput(output, QStringLiteral("prog.pas"), words);
        outcome.Status = QStringLiteral("Проверка: ошибка компиляции");
        return outcome;
    }
    for (std::size_t t = 0; t < report.Results.size(); ++t) {
        const kodrel::teach::TTestResult& result = report.Results[t];
        TCompilerMessage row;
        row.Kind = result.Passed() ? TCompilerMessage::Note : TCompilerMessage::Error;
        row.Line = result.Line;
        row.Text = QStringLiteral("Тест %1: ").arg(t + 1) +
                   (result.Verdict == kodrel::teach::TVerdict::Wrong ? QStringLiteral("неверно: ") : QString()) +
                   Text(result.Detail);
        // Results and Tests are matched by index, so there must be a test for each result.
        if (!result.Passed())
            row.Text += QStringLiteral(" (ввод: %1)").arg(InputLine(report.Tests[t].Input));
        outcome.Rows << row;
    }
    outcome.Passed = int(report.Passed());
    outcome.Status = QStringLiteral("Тесты: %1 из %2 верно").arg(outcome.Passed).arg(outcome.Tests);
    return outcome;
}

}  // namespace

TProgramCheck::TProgramCheck(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<TCheckOutcome>("TCheckOutcome");
}

TProgramCheck::~TProgramCheck()
{
    // The wait cannot deadlock, since the worker only queues its last call. That call then finds
    // self null, so the thread is deleted here.
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

bool TProgramCheck::Start(const kodrel::TGenerationOptions& options, const QByteArray& source)
{
    // Still set after the work is done, until the queued call has run.
    if (thread_)
        return false;
    const std::string bytes = source.toStdString();
    QPointer<TProgramCheck> self(this);
    thread_ = QThread::create([self, options, bytes] {
        namespace teach = kodrel::teach;
        const teach::TToolchain toolchain = teach::FindToolchain();
        TCheckOutcome outcome;
        if (toolchain.Compiler.empty()) {
            outcome.Failure = Text(teach::NoCompilerText());
        } else {
            const teach::TWorkFolder work;
            teach::TReferenceTests tests;
            if (work.Path().empty())
                tests.Failure = "Не удалось создать папку для проверки: " + work.Failure();
            else
                tests = teach::MakeReferenceTests(toolchain, work.Path(), options, teach::kChoicesSeed);
            outcome = tests.Failure.empty()
                          ? Outcome(teach::CheckProgram(toolchain, bytes, tests.Tests), {}, toolchain.MessageFile)
                          : Outcome({}, tests.Failure, toolchain.MessageFile);
        }
        QMetaObject::invokeMethod(
            qApp, [self, outcome] {
                if (!self)
                    return;
                QThread* done = self->thread_;
                // Cleared before the signal, so that a slot of Finished can start the next check.
                self->thread_ = nullptr;
                // The worker may still be returning from the lambda that queued this call.
                done->wait();
                done->deleteLater();
                emit self->Finished(outcome);
            },
            Qt::QueuedConnection);
    });
    thread_->start();
    return true;
}
