#pragma once

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Generator.h"
#include "Tasks.h"

namespace kodrel {

// The choices as kodrel-gen's arguments, which is also how a failing test
// prints them.
inline std::vector<std::string> Arguments(const TGenerationOptions& o)
{
    std::vector<std::string> args;
    if (o.SizeInProgram)
        args.push_back("--size-in-program");
    else
        args.insert(args.end(), {"--size", o.SizeText});
    if (o.ElementType != etNone)
        args.insert(args.end(), {"--type", o.ElementType == etInteger ? "integer" : "real"});
    if (o.FillMode != fmNone)
        args.insert(args.end(), {"--fill", o.FillMode == fmManual ? "manual" : "random"});
    for (const TTask& task : kTasks) {
        if (!(o.*task.Flag))
            continue;
        args.push_back(task.Option);
        if (task.Text)
            args.push_back(o.*task.Text);
    }
    return args;
}

inline void PrintTo(const TGenerationOptions& o, std::ostream* out)
{
    *out << "{";
    for (const std::string& arg : Arguments(o))
        *out << " " << (arg.empty() || arg.find(' ') != std::string::npos ? "'" + arg + "'" : arg);
    *out << " }";
}

namespace test {

// Records every effect on the view and the owner, in order, so tests can hold
// the order of message, emptying, lines and ShowFirstLine.
class TRecordingView : public ICodeView, public IMessageOwner {
public:
    void Clear() override
    {
        Events.push_back("clear");
        Lines.clear();
    }
    void AppendLine(std::string_view line) override
    {
        Events.push_back("line");
        Lines.emplace_back(line);
    }
    void ShowFirstLine() override { Events.push_back("show"); }
    void ShowMessage(const std::string& caption, const std::string& text) override
    {
        Events.push_back("message");
        Captions.push_back(caption);
        Texts.push_back(text);
        LinesWhileMessageShown = Lines;
    }

    std::vector<std::string> Events;
    std::vector<std::string> Lines;
    std::vector<std::string> Captions;
    std::vector<std::string> Texts;
    std::vector<std::string> LinesWhileMessageShown;
};

inline std::vector<std::string> Generate(const TGenerationOptions& options)
{
    TRecordingView view;
    GenerateProgramText(options, view, view);
    return view.Lines;
}

// The view's text after one generation: every line followed by CR LF.
inline std::string GenerateText(const TGenerationOptions& options)
{
    TTextView view;
    TRecordingView owner;
    GenerateProgramText(options, view, owner);
    return std::string(view.Text());
}

// The lines that one emitting operation appends.
template <typename Emit>
std::vector<std::string> Emitted(Emit emit, const TGenerationOptions& options)
{
    TRecordingView view;
    emit(options, view);
    return view.Lines;
}

inline TGenerationOptions Complete(TElementType type = etInteger, TFillMode fill = fmRandom,
                                   const std::string& size = "10")
{
    TGenerationOptions o;
    o.SizeText = size;
    o.ElementType = type;
    o.FillMode = fill;
    return o;
}

// The thresholds and the searched value that the fixtures use: 5, 6, 7 and so
// on, in the order of the task table (sum above 5 ... search 9).
inline TGenerationOptions WithTexts(TGenerationOptions o)
{
    char text = '5';
    for (const TTask& task : kTasks)
        if (task.Text)
            o.*task.Text = std::string(1, text++);
    return o;
}

// Every task chosen, with the texts above; the size 10 unless it is read at
// run time.
inline TGenerationOptions EveryTask(TElementType type, bool sizeInProgram, TFillMode fill = fmManual)
{
    TGenerationOptions o = Complete(type, fill, sizeInProgram ? "" : "10");
    o.SizeInProgram = sizeInProgram;
    for (const TTask& task : kTasks)
        o.*task.Flag = true;
    return WithTexts(o);
}

// The two largest programs, checked in as the exact bytes a save writes.
struct TGolden {
    const char* File;  // in tests/golden
    TGenerationOptions Options;
};

inline std::vector<TGolden> Goldens()
{
    return {
        {"integer-random-every-task.pas", EveryTask(etInteger, false, fmRandom)},
        {"real-manual-every-task.pas", EveryTask(etReal, false, fmManual)},
    };
}

#ifdef KODREL_GOLDEN_DIR
// A golden file's bytes, empty when it cannot be read.
inline std::string ReadGolden(const std::string& name)
{
    std::ifstream in(std::string(KODREL_GOLDEN_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A golden file's lines, from the one that is `from` up to the one that is
// `to`, without it; the whole file when both are empty.
inline std::vector<std::string> GoldenLines(const std::string& name, const std::string& from = {},
                                            const std::string& to = {})
{
    const std::string bytes = ReadGolden(name);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    const auto first = from.empty() ? lines.begin() : std::find(lines.begin(), lines.end(), from);
    const auto last = to.empty() ? lines.end() : std::find(first, lines.end(), to);
    return {first, last};
}
#endif

}  // namespace test
}  // namespace kodrel
