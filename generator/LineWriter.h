#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "CodeView.h"

namespace kodrel {

// Appends lines to a view. A line is either one fixed text or fixed pieces
// with the user's texts between them, joined as they stand.
class TLineWriter {
public:
    explicit TLineWriter(ICodeView& view) : view_(view) {}

    void operator()(std::string_view line) { view_.AppendLine(line); }

    void operator()(std::initializer_list<std::string_view> pieces)
    {
        line_.clear();
        for (std::string_view piece : pieces)
            line_ += piece;
        view_.AppendLine(line_);
    }

private:
    ICodeView& view_;
    std::string line_;
};

}  // namespace kodrel
