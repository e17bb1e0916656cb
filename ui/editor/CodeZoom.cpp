/*
 * Turns Ctrl + wheel and zoom keys, caught before the view handles them, into steps of the
 * slider's value.
 */
#include "CodeZoom.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSlider>
#include <QWheelEvent>

namespace {

// A wheel's notch, in eighths of a degree.
constexpr int kNotch = 120;

}  // namespace

TCodeZoom::TCodeZoom(QPlainTextEdit* view, QSlider* trackBar) : QObject(view), trackBar_(trackBar)
{
    // Keys arrive at the view, wheel turns at its viewport, so both are watched.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

void TCodeZoom::Step(int steps)
{
    // QSlider keeps the value within its range, so a step past either end changes nothing.
    trackBar_->setValue(trackBar_->value() + steps);
}

bool TCodeZoom::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        wheel_ += wheel->angleDelta().y();
        // The remainder waits for the next event: three turns of 50 make 150, one step with 30
        // left.
        for (; wheel_ >= kNotch; wheel_ -= kNotch)
            Step(1);
        for (; wheel_ <= -kNotch; wheel_ += kNotch)
            Step(-1);
        return true;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool control = key->modifiers() & Qt::ControlModifier;
        const bool in = key->matches(QKeySequence::ZoomIn) ||
                        (control && (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Equal));
        const bool out = key->matches(QKeySequence::ZoomOut) || (control && key->key() == Qt::Key_Minus);
        if (!in && !out)
            return false;
        // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress instead of a shortcut;
        // stepping only there counts each press once.
        if (event->type() == QEvent::KeyPress)
            Step(in ? 1 : -1);
        event->accept();
        return true;
    }
    default:
        return false;
    }
}
