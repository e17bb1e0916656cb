/*
 * Turns the compiler's raw output into messages about the program and signs that the compiler
 * itself failed. A line's bytes are decoded first, then matched against two patterns, and the word
 * before its colon is looked up in TCompilerKindWords, which must have taken in the message file
 * beforehand if the compiler speaks that language. Lines that fit nothing give an empty result and
 * are no error.
 */
#include "CompilerOutput.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include "CompilerFailure.h"
#include "ConsoleText.h"

namespace {

bool SameFileName(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

// Free Pascal's numbers of the closing summary: "There were N errors
// compiling module, stopping", "Compilation aborted", and the counts.
bool IsSummary(int number)
{
    return number == 10026 || number == 1018 || (number >= 1021 && number <= 1023);
}

bool IsSummaryText(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(There were \\d+ errors compiling module|Compilation aborted)"));
    return pattern.match(text).hasMatch();
}

}  // namespace

QString DecodeCompilerLine(const QByteArray& bytes)
{
    // A new decoder for each line, so bytes that are not UTF-8 in one line leave the next
    // unaffected. Plain ASCII passes as UTF-8.
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(bytes);
    if (utf8.hasError())
        return QString::fromStdString(kodrel::os::ConsoleBytesToUtf8(bytes.toStdString()));
    return text;
}

TCompilerKindWords::TCompilerKindWords()
{
    // A message file's words are added behind these, so English messages are still understood
    // after AddMessageFile.
    words_ = {{QStringLiteral("Error"), TCompilerMessage::Error},
              {QStringLiteral("Fatal"), TCompilerMessage::Fatal},
              {QStringLiteral("Warning"), TCompilerMessage::Warning},
              {QStringLiteral("Note"), TCompilerMessage::Note},
              {QStringLiteral("Hint"), TCompilerMessage::Hint}};
}

bool TCompilerKindWords::AddMessageFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QList<QPair<QByteArray, TCompilerMessage::TKind>> entries = {
        {"general_i_error=", TCompilerMessage::Error},     {"general_i_fatal=", TCompilerMessage::Fatal},
        {"general_i_warning=", TCompilerMessage::Warning}, {"general_i_note=", TCompilerMessage::Note},
        {"general_i_hint=", TCompilerMessage::Hint},
    };
    // "general_i_error=01013_I_Ошибка:" (the file is UTF-8 where it says so,
    // as the Russian one does).
    int found = 0;
    // Reading stops once five words are found, which spares the rest of the file. The bound of
    // 4096 makes a longer line come in pieces.
    while (!file.atEnd() && found < entries.size()) {
        const QByteArray line = file.readLine(4096).trimmed();
        for (const auto& [key, kind] : entries) {
            if (!line.startsWith(key))
                continue;
            // After the key "01013_I_Ошибка:" is left; the part from the third field on is
            // "Ошибка:". The colon goes too, because the patterns of ParseCompilerLine capture the
            // word without it.
            QString word = QString::fromUtf8(line.mid(key.size())).section(QLatin1Char('_'), 2);
            if (word.endsWith(QLatin1Char(':')))
                word.chop(1);
            if (!word.isEmpty()) {
                words_.push_back({word, kind});
                ++found;
            }
        }
    }
    // True says that the file was opened, even if it held none of the words.
    return true;
}

std::optional<TCompilerMessage::TKind> TCompilerKindWords::Kind(const QString& word) const
{
    for (const auto& [known, kind] : words_)
        if (known == word)
            return kind;
    return std::nullopt;
}

TCompilerLine ParseCompilerLine(const QString& text, const QString& sourceName, const TCompilerKindWords& words)
{
    QString line = text;
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    // FILE(LINE[,COLUMN]) KIND: [(NUMBER) ]TEXT, or without a place.
    static const QRegularExpression placed(
        QStringLiteral("^(.+)\\((\\d+)(?:,(\\d+))?\\) ([^\\s:]+): (?:\\((\\d+)\\) )?(.*)$"));
    static const QRegularExpression unplaced(QStringLiteral("^([^\\s:(]+): (?:\\((\\d+)\\) )?(.*)$"));
    TCompilerLine result;
    const QRegularExpressionMatch match = placed.match(line);
    if (!match.hasMatch()) {
        const QRegularExpressionMatch bare = unplaced.match(line);
        // A line without a place never becomes a message, since there is no source line to show;
        // it can only tell of a tool failure. The known word keeps out ordinary progress lines.
        if (bare.hasMatch() && words.Kind(bare.captured(1))) {
            result.Number = bare.captured(2).toInt();
            result.ToolFailure = kodrel::compiler::IsToolFailureNumber(bare.captured(2).toInt()) ||
                                 (bare.captured(2).isEmpty() && kodrel::compiler::IsToolFailureText(bare.captured(3).toStdString()));
        }
        return result;
    }
    const std::optional<TCompilerMessage::TKind> kind = words.Kind(match.captured(4));
    if (!kind)
        return result;
    // A missing number gives 0, and only then is the text itself examined below.
    const int number = match.captured(5).toInt();
    const QString message = match.captured(6);
    // Tested before the file's name, so a tool failure counts whichever file it is placed at. With
    // a lesser kind, such as a warning, the line is neither a failure nor a message.
    if (kodrel::compiler::IsToolFailureNumber(number) ||
        (number == 0 && kodrel::compiler::IsToolFailureText(message.toStdString()))) {
        result.ToolFailure = *kind == TCompilerMessage::Error || *kind == TCompilerMessage::Fatal;
        result.Number = number;
        return result;
    }
    // The summary can carry the source's own name and place, so it has to be dropped before the
    // name is compared, or it would be listed as one more error.
    if (IsSummary(number) || (number == 0 && IsSummaryText(message)))
        return result;
    // Only the last part of the path is compared, as the compiler may print a folder before it.
    if (!SameFileName(QFileInfo(match.captured(1)).fileName(), sourceName))
        return result;
    // For "prog.pas(4,8) Error: (3203) Illegal expression" the part before the message ends in
    // "(3203) ", which is cut off. The place stays, as it is not at the end.
    TCompilerMessage shown;
    shown.Kind = *kind;
    shown.Line = match.captured(2).toInt();
    shown.Column = match.captured(3).toInt();
    shown.Number = number;
    // As the compiler prints it without -vq: "prog.pas(4,8) Error: Illegal expression".
    shown.Text = line.left(match.capturedStart(6)).remove(QRegularExpression(QStringLiteral("\\(\\d+\\) $"))) + message;
    result.Message = shown;
    return result;
}

QList<TCompilerMessage> ParseCompilerOutput(const QString& output, const QString& sourceName,
                                            const TCompilerKindWords& words)
{
    QList<TCompilerMessage> messages;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const TCompilerLine parsed = ParseCompilerLine(line, sourceName, words);
        if (parsed.Message)
            messages.push_back(*parsed.Message);
    }
    return messages;
}
