#include "SingleLineValidator.h"

namespace {

bool IsLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

}  // namespace

QValidator::State TSingleLineValidator::validate(QString& input, int& pos) const
{
    int first = 0;
    while (first < input.size() && !IsLineBreak(input[first]))
        ++first;
    if (first == input.size())
        return Acceptable;
    // The field had no break before, so the break came with the text just
    // inserted, which ends at the caret: that text is cut from its first
    // break on, and whatever stood after the caret stays.
    const int insertedEnd = pos > first ? pos : int(input.size());
    input.remove(first, insertedEnd - first);
    pos = first;
    return Acceptable;
}
