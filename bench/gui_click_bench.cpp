// A click of "Вывести код программы" that fills the view with the largest
// program (every task, integer elements, run-time size), highlighting, line
// numbers, the caret's line and the matching on, and the colouring run to
// its end, beside the same replacement of the text in a plain
// QPlainTextEdit of the same size, face, wrapping and scroll bars, round by
// round in the same run. Both sides replace the text in the same way, as
// one undoable edit with the caret at the start (no setPlainText, which
// would reset the scroll bars and the undo stack on one side only).
// Goal: the click within 1.3 times the baseline.
//
//   gui_click_bench [ROUNDS]

#include <cstdio>

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>

#include "PascalHighlighter.h"
#include "Rounds.h"
#include "Startup.h"
#include "Unit1.h"

namespace {

using namespace kodrel::bench;

TForm1* window = nullptr;

void ChooseLargest()
{
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        box->setChecked(box->objectName() != QLatin1String("CheckBox14"));
    window->findChild<QCheckBox*>(QStringLiteral("CheckBox14"))->setChecked(true);
    window->findChild<QRadioButton*>(QStringLiteral("RadioButton5"))->setChecked(true);
    window->findChild<QRadioButton*>(QStringLiteral("RadioButton3"))->setChecked(true);
}

QPlainTextEdit* Memo()
{
    return window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
}

TPascalHighlighter* Highlighter()
{
    for (QObject* child : Memo()->document()->children())
        if (auto* highlighter = dynamic_cast<TPascalHighlighter*>(child))
            return highlighter;
    return nullptr;
}

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The text replaced as the window replaces it: the new text after the old,
// the old taken away, one step of the undo stack, the caret at the start.
void Replace(QPlainTextEdit* view, const QString& text)
{
    QTextDocument* document = view->document();
    view->setTextCursor(QTextCursor(document));
    QTextCursor edit(document);
    edit.beginEditBlock();
    edit.movePosition(QTextCursor::End);
    const int oldEnd = edit.position();
    edit.insertText(text);
    edit.setPosition(0);
    edit.setPosition(oldEnd, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    edit.endEditBlock();
    view->setTextCursor(QTextCursor(document));
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int counting = TakeCountArgument(argc, argv);
    const int rounds = counting ? counting : argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    QApplication application(argc, argv);
    SetUpApplication();
    TForm1 form;
    window = &form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    ChooseLargest();
    auto* button = window->findChild<QPushButton*>(QStringLiteral("Button1"));
    button->click();
    Settle();
    const QString text = Memo()->toPlainText();
    const int lines = Memo()->document()->blockCount();

    QPlainTextEdit plain;
    plain.setFont(Memo()->font());
    plain.setLineWrapMode(Memo()->lineWrapMode());
    plain.setWordWrapMode(Memo()->wordWrapMode());
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plain.resize(Memo()->size());
    plain.show();
    Replace(&plain, text);
    Settle();

    const TPair pair{"a click, the largest program", "click Kodrel", "click plain",
                     [&](TRound& round) {
                         round.Measure("click", [&] {
                             button->click();
                             Settle();
                         });
                         // The lines not shown, coloured once the
                         // application is idle: their wait is not work, the
                         // instructions are.
                         round.Measure("colour", [&] {
                             while (Highlighter()->Pending())
                                 QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                         });
                     },
                     [&](TRound& round) {
                         round.Measure("click", [&] {
                             Replace(&plain, text);
                             Settle();
                         });
                     }};
    const TPairFigures figures = RunRounds(pair, rounds);
    Memo()->document()->setModified(false);
    if (counting)
        return 0;
    const TCounts counts = RunUnderCallgrind(argv[0], {}, 3);
    std::printf("%d rounds each, the order turned every round, %d lines; times are medians, ratios per round\n\n",
                rounds, lines);
    PrintHeader();
    PrintRow("click beside the same replacement in a plain view", figures, "click", pair, counts,
             "goal: within 1.3");
    PrintRow("the idle colouring after it", figures, "colour", pair, counts, "(Kodrel only)");
    const auto count = [&counts](const std::string& name) {
        const auto found = counts.find(name);
        return found == counts.end() ? 0.0 : found->second;
    };
    const double whole = count("click Kodrel|click") + count("click Kodrel|colour");
    if (whole > 0 && count("click plain|click") > 0)
        std::printf("\nthe click with its colouring: %s instructions, %.2f times the plain view's\n",
                    Instructions(whole).c_str(), whole / count("click plain|click"));
    return 0;
}
