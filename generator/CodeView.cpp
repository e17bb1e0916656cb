#include "CodeView.h"

#include <algorithm>
#include <cstring>

#include "ShortCopy.h"

namespace kodrel {

void TTextView::Clear()
{
    size_ = 0;
    firstLineShown_ = false;
}

void TTextView::AppendLine(std::string_view line)
{
    const std::size_t needed = size_ + line.size() + 2;
    if (needed > capacity_) {
        const std::size_t capacity = std::max(needed, 2 * capacity_ + 4096);
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (size_ > 0)
            std::memcpy(grown.get(), text_.get(), size_);
        text_ = std::move(grown);
        capacity_ = capacity;
    }
    char* end = text_.get() + size_;
    CopyShort(end, line.data(), line.size());
    end[line.size()] = '\r';
    end[line.size() + 1] = '\n';
    size_ = needed;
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
        const std::string_view::size_type end = text.find("\r\n", start);
        if (end == std::string_view::npos)
            break;
        lines.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace kodrel
