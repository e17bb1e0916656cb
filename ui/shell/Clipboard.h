#pragma once

#include <functional>

#include <QString>

// Puts a plain text on the system clipboard, replacing what it held; false
// when the clipboard did not take it. Tests put their own writer in its
// place; SetClipboardWriter gives back the one it replaces.
bool SetClipboardText(const QString& text);

using TClipboardWriter = std::function<bool(const QString&)>;
TClipboardWriter SetClipboardWriter(TClipboardWriter writer);
