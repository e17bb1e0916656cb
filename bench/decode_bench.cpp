// Reading a program file of 10 MiB into the text the code view takes, as
// Файл → "Открыть…" does (its encoding told by its bytes, its line ends
// made LF, its format kept), beside reading the same file and decoding it
// with Qt's own UTF-8 decoder, which does neither, in the same run: for a
// program in ASCII with CR LF, one in Russian in UTF-8 with LF, and one in
// Russian in Windows-1251 with CR LF.

#include <cstdio>
#include <string>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "BenchReport.h"
#include "CodeFile.h"

namespace {

QTemporaryDir* folder = nullptr;

QString Made(const char* name, const QByteArray& line)
{
    const QString path = folder->filePath(QString::fromLatin1(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(line.repeated(int(10 * 1024 * 1024 / line.size())));
    return path;
}

void Kodrel(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        const TCodeFile file = ReadCodeFile(path);
        benchmark::DoNotOptimize(file.Text.constData());
    }
}

void QtOwn(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read");
        const QString text = QString::fromUtf8(file.readAll());
        benchmark::DoNotOptimize(text.constData());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir made;
    folder = &made;
    const std::pair<const char*, QString> files[] = {
        {"ascii", Made("ascii.pas", "  for i:=1 to n do s:=s+a[i];\r\n")},
        {"utf8", Made("utf8.pas", QStringLiteral("writeln('Сумма элементов: ', s); { итог }\n").toUtf8())},
        {"windows1251", Made("windows1251.pas", QByteArray("writeln('\xD1\xF3\xEC\xEC\xE0 \xFD\xEB\xE5\xEC\xE5\xED\xF2"
                                                           "\xEE\xE2: ', s); { \xE8\xF2\xEE\xE3 }\r\n"))},
    };
    for (const auto& [name, path] : files) {
        benchmark::RegisterBenchmark((std::string("Kodrel/") + name).c_str(), Kodrel, path)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Qt/") + name).c_str(), QtOwn, path)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    kodrel::bench::TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto& [name, path] : files) {
        const double kodrel = reporter.Nanoseconds[std::string("Kodrel/") + name];
        const double qt = reporter.Nanoseconds[std::string("Qt/") + name];
        if (kodrel > 0 && qt > 0)
            std::printf("opening 10 MiB, %s: %.2f times reading it with QString::fromUtf8\n", name, kodrel / qt);
    }
    return 0;
}
