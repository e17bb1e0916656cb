/*
 * Filters what is typed into number fields before the fields see it. Watch puts the shared filter
 * object on a field; eventFilter then hands each typed character to the reaction, which rejects
 * one by making it null, as FilterDigit does.
 */
#include "DigitFilter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

void FilterDigit(QChar& Key)
{
    const char16_t code = Key.unicode();
    // Only the ASCII digits pass; digits of other scripts become null too.
    if (code != 8 && !(code >= u'0' && code <= u'9'))
        Key = QChar();
}

TDigitFilter::TDigitFilter(TKeyPress keyPress, QObject* parent) : QObject(parent), keyPress_(std::move(keyPress)) {}

void TDigitFilter::Watch(QLineEdit* field)
{
    field->installEventFilter(this);
}

bool TDigitFilter::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete carries a character on some platforms, and Tab moves the
        // focus.
        if (key->text().isEmpty() || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab ||
            key->key() == Qt::Key_Backtab)
            return false;
        QChar typed = key->text().front();
        keyPress_(field, typed);
        // True stops the key press here, so the field never receives the rejected character.
        return typed.isNull();
    }
    if (event->type() == QEvent::InputMethod) {
        // Text an input method commits is typed text too: it passes the
        // same filter, character by character.
        auto* input = static_cast<QInputMethodEvent*>(event);
        QString kept;
        // `typed` is a copy, so the reaction can null it without touching the event.
        for (QChar typed : input->commitString()) {
            keyPress_(field, typed);
            if (!typed.isNull())
                kept += typed;
        }
        // With FilterDigit as the reaction, "12a" is committed as "12", over the same replacement
        // range.
        if (kept != input->commitString())
            input->setCommitString(kept, input->replacementStart(), input->replacementLength());
    }
    return false;
}
