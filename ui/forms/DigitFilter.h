#pragma once

#include <functional>

#include <QObject>

class QChar;
class QLineEdit;

// The typed-character filter of the number fields: backspace and the digits
// pass, every other character is discarded.
void FilterDigit(QChar& Key);

// Holds the number fields to their key press reactions, one object for all
// of them. Each typed character, from a key or from an input method's
// commit, goes through the field's reaction; a character it makes null is
// not typed. Keys without a character (arrows, Delete, Tab) keep their
// effect.
class TDigitFilter : public QObject {
public:
    using TKeyPress = std::function<void(QLineEdit* field, QChar& Key)>;

    TDigitFilter(TKeyPress keyPress, QObject* parent);

    void Watch(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TKeyPress keyPress_;
};
