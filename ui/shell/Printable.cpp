/*
 * Makes outside text showable code point by code point, so a surrogate pair counts as one
 * character and is never cut in half. Text of several lines is split first and each line escaped
 * by itself, which leaves the breaks between kept lines as the only real ones.
 */
#include "Printable.h"

#include <QStringList>

namespace {

bool IsHiddenControl(char32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

}  // namespace

QString PrintableLine(const QString& line, int limit)
{
    QString shown;
    const QList<uint> characters = line.toUcs4();
    int count = 0;
    for (const uint c : characters) {
        // The limit counts characters of the source, not of their escapes: "a", tab, "b" with
        // limit 2 gives a\t… .
        if (count >= limit) {
            shown += QChar(0x2026);
            break;
        }
        if (c == '\n')
            shown += QStringLiteral("\\n");
        else if (c == '\r')
            shown += QStringLiteral("\\r");
        else if (c == '\t')
            shown += QStringLiteral("\\t");
        else if (c < 0x20 || c == 0x7F)
            shown += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("\\X"), QLatin1String("\\x"));
        else if (IsHiddenControl(c))
            shown += QStringLiteral("U+%1").arg(c, 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        ++count;
    }
    return shown;
}

QString PrintableText(const QString& text, int limit, int lines)
{
    QStringList kept = text.split(QLatin1Char('\n'));
    if (kept.size() > lines) {
        // The mark comes on top of the kept lines: 50 lines with a limit of 40 give 41.
        kept.erase(kept.begin() + lines, kept.end());
        kept.push_back(QString(QChar(0x2026)));
    }
    for (QString& line : kept) {
        // The rest of a CRLF line end, which would otherwise show as \r.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = PrintableLine(line, limit);
    }
    return kept.join(QLatin1Char('\n'));
}
