#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "CodeView.h"
#include "ShortCopy.h"

namespace kodrel {

// Appends lines to a view. A line is either one fixed text or fixed pieces
// with the user's texts between them, joined as they stand.
class TLineWriter {
public:
    explicit TLineWriter(ICodeView& view) : view_(view) {}

    void operator()(std::string_view line) { view_.AppendLine(line); }

    void operator()(std::initializer_list<std::string_view> pieces)
    {
        std::size_t length = 0;
        for (std::string_view piece : pieces)
            length += piece.size();
        char* line = short_;
        if (length > sizeof short_) {
            long_.resize(length);
            line = long_.data();
        }
        char* end = line;
        for (std::string_view piece : pieces) {
            CopyShort(end, piece.data(), piece.size());
            end += piece.size();
        }
        view_.AppendLine({line, length});
    }

private:
    ICodeView& view_;
    // Composed lines are short unless a user's text is long.
    char short_[192];
    std::string long_;
};

}  // namespace kodrel
