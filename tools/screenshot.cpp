// Makes the README's screenshot: the main window as it starts, with a
// program generated for a few choices, saved as a PNG.
//   kodrel-screenshot FILE.png
// Run it under an X server (tools/screenshot does, under Xvfb).

#include <cstdio>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>

#include "Startup.h"
#include "Unit1.h"

namespace {

template <typename T>
T* Control(const char* name)
{
    T* control = Form1->findChild<T*>(QString::fromLatin1(name));
    if (!control)
        qFatal("no control %s", name);
    return control;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kodrel-screenshot FILE.png\n");
        return 2;
    }
    QApplication application(argc, argv);
    SetUpApplication();
    CreateForms();
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1))
        return 1;
    QTest::keyClicks(Control<QLineEdit>("Edit1"), QStringLiteral("10"));
    for (const char* name : {"RadioButton5", "RadioButton4"})
        Control<QRadioButton>(name)->click();
    for (const char* name : {"CheckBox1", "CheckBox2", "CheckBox7", "CheckBox11"})
        Control<QCheckBox>(name)->click();
    Control<QPushButton>("Button1")->click();
    // The caret at a line further down, so that the status bar shows it.
    auto* memo = Control<QPlainTextEdit>("Memo1");
    QTextCursor caret(memo->document()->findBlockByNumber(12));
    caret.movePosition(QTextCursor::EndOfBlock);
    memo->setTextCursor(caret);
    memo->setFocus();
    QTest::qWait(200);
    if (!Form1->grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    DestroyForms();
    return 0;
}
