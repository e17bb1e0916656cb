/*
 * Keeps the program text as one string in which each line ends in CR LF, and cuts it back into
 * lines on request.
 */
#include "CodeView.h"

namespace kodrel {

void TTextView::Clear()
{
    text_.clear();
    firstLineShown_ = false;
}

void TTextView::AppendLine(std::string_view line)
{
    text_ += line;
    text_ += "\r\n";
}

void TTextView::ShowFirstLine()
{
    firstLineShown_ = true;
}

std::vector<std::string> TTextView::Lines() const
{
    const std::string_view text = Text();
    std::vector<std::string> lines;
    std::string_view::size_type start = 0;
    for (;;) {
        // Only text closed by CR LF counts as a line, so an empty view gives no lines and a blank
        // line gives an empty string.
        const std::string_view::size_type end = text.find("\r\n", start);
        if (end == std::string_view::npos)
            break;
        lines.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace kodrel
