#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// The clipboard took the text when reading it back gives the same text.
bool SystemClipboard(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return clipboard->text() == text;
}

TClipboardWriter& Writer()
{
    static TClipboardWriter writer = SystemClipboard;
    return writer;
}

}  // namespace

bool SetClipboardText(const QString& text)
{
    return Writer()(text);
}

TClipboardWriter SetClipboardWriter(TClipboardWriter writer)
{
    std::swap(Writer(), writer);
    return writer;
}
