#pragma once

#include <QValidator>

// Keeps a single-line field free of line breaks: text pasted or set with a
// break is cut at its first one, as single-line fields are elsewhere. Any
// other text is acceptable.
class TSingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};
