#pragma once

#include <string>
#include <vector>

#include "Generator.h"

namespace kodrel::test {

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

// The thresholds and the searched value that the fixtures use: 5 to 9.
inline TGenerationOptions WithTexts(TGenerationOptions o)
{
    o.SumAboveText = "5";
    o.SumBelowText = "6";
    o.ProductAboveText = "7";
    o.ProductBelowText = "8";
    o.SearchText = "9";
    return o;
}

inline TGenerationOptions EveryTask(TElementType type, bool sizeInProgram)
{
    TGenerationOptions o = Complete(type, fmManual, sizeInProgram ? "" : "10");
    o.SizeInProgram = sizeInProgram;
    o.FindMax = o.FindMin = o.SumAll = o.SumAbove = o.SumBelow = true;
    o.ProductAll = o.ProductAbove = o.ProductBelow = o.Mean = o.SearchValue = true;
    o.SortBubble = o.SortBinaryInsertion = o.SortSelection = o.SortQuick = true;
    return WithTexts(o);
}

}  // namespace kodrel::test
