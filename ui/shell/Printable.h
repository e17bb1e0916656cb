#pragma once

#include <QString>

// A line of outside text (the compiler's output, a path) as the window shows
// it: control characters as \n, \r, \t, \xHH, the bidirectional controls and
// line separators as U+XXXX, so that nothing in it can reorder or break the
// text around it; cut to `limit` characters with "…" at the end.
QString PrintableLine(const QString& line, int limit = 300);

// A message of several lines: each line made printable and cut, and at most
// `lines` of them, then "…" where there were more.
QString PrintableText(const QString& text, int limit = 1000, int lines = 40);
