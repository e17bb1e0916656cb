#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kodrel {

// The code view as the generator sees it. A line handed to AppendLine never
// contains a line break; the view writes it followed by CR LF.
class ICodeView {
public:
    virtual ~ICodeView() = default;
    virtual void Clear() = 0;
    virtual void AppendLine(std::string_view line) = 0;
    // Caret at the end of line 1, line 1 scrolled into view; text unchanged.
    virtual void ShowFirstLine() = 0;
};

// The window that owns the generation: it shows the incomplete-choices message
// modally and returns once the user has closed it.
class IMessageOwner {
public:
    virtual ~IMessageOwner() = default;
    virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
};

// A view that keeps its text in memory: for the command-line generator, the
// tests and the benchmarks.
class TTextView : public ICodeView {
public:
    void Clear() override;
    void AppendLine(std::string_view line) override;
    void ShowFirstLine() override;

    // Every line followed by CR LF, the last included.
    const std::string& Text() const { return text_; }
    std::vector<std::string> Lines() const;
    bool FirstLineShown() const { return firstLineShown_; }

private:
    std::string text_;
    bool firstLineShown_ = false;
};

}  // namespace kodrel
