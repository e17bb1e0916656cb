/*
 * Renders a class's set as two printable HTML pages and the results of a check as an HTML table or
 * a CSV text. The functions return strings and write nothing to the disk. Each page is opened by
 * Head and closed by kTail, and text from the data passes through Escaped for HTML or CsvField for
 * CSV on its way in. The table and the CSV take their cells from the same helpers (TestCells,
 * PassedText, FirstProblem), so they agree on every pupil.
 */
#include "Pages.h"

#include <algorithm>

#include "Numbers.h"
#include "Windows1251.h"

namespace kodrel::teach {

namespace {

std::string Escaped(const std::string& text)
{
    std::string escaped;
    // Goes byte by byte, which suits UTF-8 because the bytes of its longer characters never equal
    // these signs. Dropping CR turns the CR LF of a program into plain line breaks inside pre.
    // Quotes are replaced too, so the result also fits a quoted attribute.
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\r': break;
        default: escaped += c;
        }
    }
    return escaped;
}

// The head of every page: A4, the print rules, nothing from outside.
std::string Head(const std::string& title, const std::string& style, bool heading = true)
{
    // Leaves body open, so the caller must add kTail. The style goes in unescaped after the common
    // rules, which lets a page override them; it must end its last rule with a line break.
    return "<!DOCTYPE html>\n"
           "<html lang=\"ru\">\n"
           "<head>\n"
           "<meta charset=\"utf-8\">\n"
           "<title>" + Escaped(title) + "</title>\n"
           "<style>\n"
           "@page { size: A4; margin: 15mm; }\n"
           "body { font-family: \"DejaVu Serif\", \"Liberation Serif\", \"Times New Roman\", serif; font-size: 12pt; "
           "line-height: 1.35; max-width: 180mm; margin: 0 auto; color: #000; background: #fff; }\n"
           "h1 { font-size: 15pt; margin: 0 0 6mm; }\n"
           "h2 { font-size: 13pt; margin: 0 0 2mm; }\n"
           "pre, code { font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", \"Courier New\", monospace; }\n"
           ".variant { break-inside: avoid; page-break-inside: avoid; }\n" +
           style +
           "</style>\n"
           "</head>\n"
           "<body>\n" +
           (heading ? "<h1>" + Escaped(title) + "</h1>\n" : std::string());
}

const char* kTail = "</body>\n</html>\n";

std::string VariantHeading(const TVariant& variant)
{
    return "<h2>Вариант " + std::to_string(variant.Number) + "</h2>\n";
}

// The reference's output from the printed source array on: what the
// learner's program must print after its input.
std::string ShownOutput(const std::string& output)
{
    // Text without the heading is shown whole. For example, "n: ishodnii massiv:", an empty line
    // and " 3 1" become two lines, "ishodnii massiv:" and " 3 1".
    const std::size_t from = output.find("ishodnii massiv:");
    const std::string all = from == std::string::npos ? output : output.substr(from);
    // Without its empty lines, which take room on paper and hold no number.
    std::string shown;
    std::size_t begin = 0;
    while (begin < all.size()) {
        // The minimum turns "no line break found" into the end of the text, so a last line without
        // one is still taken and the loop then ends.
        std::size_t end = std::min(all.find('\n', begin), all.size());
        std::string line = all.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The break is put before each line but the first, so pre gets no empty line at its end. A
        // line of blanks alone counts as empty.
        if (line.find_first_not_of(' ') != std::string::npos)
            shown += (shown.empty() ? "" : "\n") + line;
        begin = end + 1;
    }
    return shown;
}

std::string CsvField(const std::string& text)
{
    // The semicolon is the separator here, so a comma needs no quoting. Inside a quoted field each
    // quote is doubled: a;"b" becomes "a;""b""".
    if (text.find_first_of(";\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::size_t MostTests(const std::vector<TPupilResult>& pupils)
{
    // Sets the number of test columns for the whole table. Pupils whose check never began have no
    // tests and don't narrow it; without pupils it is 0.
    std::size_t most = 0;
    for (const TPupilResult& pupil : pupils)
        most = std::max(most, pupil.Report.Tests.size());
    return most;
}

// The cells of a pupil's tests: a word a test, or none when the program
// did not get as far as the tests.
std::vector<std::string> TestCells(const TPupilResult& pupil, std::size_t tests)
{
    std::vector<std::string> cells;
    // Always gives as many cells as there are columns, with empty ones at the end, so the columns
    // after the tests stay in line.
    for (std::size_t t = 0; t < tests; ++t)
        cells.push_back(t < pupil.Report.Results.size() ? VerdictLabel(pupil.Report.Results[t].Verdict) : "");
    return cells;
}

std::string PassedText(const TPupilResult& pupil)
{
    // A program that wasn't run counts as 0 passed, out of the tests its report holds. A pupil for
    // whom no variant was found has an empty report and so gets "0 из 0".
    if (!pupil.Failure.empty() || !pupil.Report.Failure.empty() || pupil.Report.CompileFailed)
        return "0 из " + std::to_string(pupil.Report.Tests.size());
    return std::to_string(pupil.Report.Passed()) + " из " + std::to_string(pupil.Report.Tests.size());
}

}  // namespace

std::string VariantsPage(const TClassSet& set)
{
    // Uses only the number and the statement of a variant: this page is handed out and must not
    // show programs, tests or choices.
    std::string page = Head("Варианты", ".variant { margin: 0 0 8mm; }\n");
    for (const TVariant& variant : set.Variants)
        page += "<section class=\"variant\">\n" + VariantHeading(variant) + "<p>" + Escaped(variant.Statement) +
                "</p>\n</section>\n";
    return page + kTail;
}

std::string AnswersPage(const TClassSet& set)
{
    // The page break applies from the second variant on, so no blank sheet comes first. The title
    // stays out of the body (the last argument) so that each variant starts at the top of its
    // page.
    std::string page = Head("Ответы к вариантам", ".variant + .variant { break-before: page; page-break-before: always; }\n"
                                ".variant > p { font-size: 11pt; margin: 0 0 2mm; }\n"
                                ".variant > p.choices { font-size: 8pt; color: #333; }\n"
                                "pre.program { font-size: 7pt; line-height: 1.1; column-count: 2; column-gap: 6mm; "
                                "margin: 2mm 0; white-space: pre; }\n"
                                ".tests { display: grid; grid-template-columns: 1fr 1fr 1fr; gap: 1.5mm 4mm; "
                                "font-size: 7.5pt; line-height: 1.2; }\n"
                                ".test pre { font-size: 6.5pt; line-height: 1.1; margin: 0.5mm 0 0; white-space: pre-wrap; }\n"
                                ".edges { color: #333; }\n",
                            false);
    // Tells which set the sheet belongs to by its count and seed; the text is the same under every
    // variant.
    const std::string set_ = "kodrel-gen --variants " + std::to_string(set.Variants.size()) + " --seed " +
                             std::to_string(set.Seed);
    for (const TVariant& variant : set.Variants) {
        page += "<section class=\"variant\">\n" + VariantHeading(variant);
        page += "<p>" + Escaped(variant.Statement) + "</p>\n";
        page += "<p class=\"choices\">Выбор в Kodrel: <code>" + Escaped(ChoicesLine(variant.Options)) +
                "</code>; набор: <code>" + Escaped(set_) + "</code></p>\n";
        // The source is in Windows-1251 while the page declares UTF-8, so it has to be decoded
        // before it is put in, or its Russian letters would be broken.
        page += "<pre class=\"program\">" + Escaped(DecodeWindows1251(variant.Source)) + "</pre>\n";
        page += "<div class=\"tests\">\n";
        // Found once for a variant and then tried on each of its tests, to print which edge cases
        // that test reaches.
        const std::vector<TEdgeCase> edges = EdgeCasesFor(variant.Options);
        for (std::size_t t = 0; t < variant.Tests.size(); ++t) {
            std::string reached;
            for (const TEdgeCase& edge : edges)
                if (t < variant.Elements.size() && Reaches(variant.Options, edge, variant.Elements[t]))
                    reached += (reached.empty() ? "" : "; ") + EdgeCaseText(edge);
            // With SizeInProgram set, the number of elements is added in brackets, so five
            // elements give "(размер 5)".
            page += "<div class=\"test\"><b>Тест " + std::to_string(t + 1) + ".</b> Ввод: <code>" +
                    Escaped(t < variant.Elements.size() ? ElementsText(variant.Elements[t]) : variant.Tests[t].Input) +
                    "</code>" + (variant.Options.SizeInProgram ? " (размер " +
                                std::to_string(t < variant.Elements.size() ? variant.Elements[t].size() : 0) + ")"
                                                               : std::string()) +
                    (reached.empty() ? std::string() : "<br><span class=\"edges\">" + Escaped(reached) + "</span>") +
                    "<pre>" + Escaped(ShownOutput(variant.Tests[t].Expected)) + "</pre></div>\n";
        }
        page += "</div>\n</section>\n";
    }
    return page + kTail;
}

std::string VerdictLabel(TVerdict verdict)
{
    // There is no default branch, so a compiler can warn when a verdict is added to the enum but
    // not here. An empty label would look like a test that wasn't run, because ResultsPage leaves
    // such a cell blank and uncoloured.
    switch (verdict) {
    case TVerdict::Passed: return "верно";
    case TVerdict::Wrong: return "неверно";
    case TVerdict::RuntimeError: return "ошибка выполнения";
    case TVerdict::Crashed: return "авария";
    case TVerdict::TimeLimit: return "время";
    case TVerdict::WaitsForInput: return "ждёт ввода";
    case TVerdict::OutputLimit: return "вывод";
    case TVerdict::NotStarted: return "не запущена";
    }
    return {};
}

std::string FirstProblem(const TPupilResult& pupil)
{
    // Goes through the stages in the order of the check, since a failure at one of them means the
    // later ones have nothing to tell. Only the first compiler message or the first failed test is
    // given; an empty text means there was no problem.
    if (!pupil.Failure.empty())
        return pupil.Failure;
    const TCheckReport& report = pupil.Report;
    if (!report.Failure.empty())
        return report.Failure;
    if (report.CompileFailed)
        return "ошибка компиляции" + (report.CompilerMessages.empty() ? std::string() : ": " + report.CompilerMessages.front());
    for (std::size_t t = 0; t < report.Results.size(); ++t)
        if (!report.Results[t].Passed())
            return "тест " + std::to_string(t + 1) + ": " + report.Results[t].Detail;
    return {};
}

std::string ResultsPage(const std::vector<TPupilResult>& pupils)
{
    // The heading and every row must use this same count, or the last two columns would shift.
    const std::size_t tests = MostTests(pupils);
    std::string page = Head("Результаты проверки",
                           "table { border-collapse: collapse; width: 100%; font-size: 10pt; }\n"
                           "th, td { border: 1px solid #666; padding: 1mm 2mm; text-align: left; vertical-align: top; }\n"
                           "tr { break-inside: avoid; page-break-inside: avoid; }\n"
                           "thead { display: table-header-group; }\n"
                           ".passed { background: #e6f4e6; }\n"
                           ".failed { background: #fbe6e6; }\n");
    page += "<table>\n<thead><tr><th>Ученик</th><th>Вариант</th>";
    for (std::size_t t = 0; t < tests; ++t)
        page += "<th>Тест " + std::to_string(t + 1) + "</th>";
    page += "<th>Верно</th><th>Замечание</th></tr></thead>\n<tbody>\n";
    for (const TPupilResult& pupil : pupils) {
        page += "<tr><td>" + Escaped(pupil.Name) + "</td><td>" + Escaped(pupil.Variant) + "</td>";
        const std::vector<std::string> cells = TestCells(pupil, tests);
        for (std::size_t t = 0; t < cells.size(); ++t) {
            // The colour follows the verdict, not the label. The bound is checked because a pupil
            // may have fewer results than there are columns.
            const bool passed = t < pupil.Report.Results.size() && pupil.Report.Results[t].Passed();
            page += cells[t].empty() ? "<td></td>"
                                     : std::string("<td class=\"") + (passed ? "passed" : "failed") + "\">" +
                                           Escaped(cells[t]) + "</td>";
        }
        page += "<td>" + PassedText(pupil) + "</td><td>" + Escaped(FirstProblem(pupil)) + "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
    return page + kTail;
}

std::string ResultsCsv(const std::vector<TPupilResult>& pupils)
{
    const std::size_t tests = MostTests(pupils);
    // The byte order mark lets spreadsheet programs recognize UTF-8. It is a literal of its own
    // because a hex escape takes in every hex digit that follows it.
    std::string csv = "\xEF\xBB\xBF" "Ученик;Вариант";
    for (std::size_t t = 0; t < tests; ++t)
        csv += ";Тест " + std::to_string(t + 1);
    csv += ";Верно;Замечание\r\n";
    for (const TPupilResult& pupil : pupils) {
        csv += CsvField(pupil.Name) + ";" + CsvField(pupil.Variant);
        // An empty cell still adds its semicolon, which keeps every row at the same number of
        // fields as the heading.
        for (const std::string& cell : TestCells(pupil, tests))
            csv += ";" + CsvField(cell);
        csv += ";" + CsvField(PassedText(pupil)) + ";" + CsvField(FirstProblem(pupil)) + "\r\n";
    }
    return csv;
}

}  // namespace kodrel::teach
