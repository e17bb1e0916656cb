// Starts one of three programs and, once its main window is painted, prints
// the resident memory in kilobytes and ends; the start-up benchmark times it
// from outside.
//   KODREL_FULL_STARTUP   Kodrel's own start-up: application set-up, windows;
//                         with --layout it prints the font families it chose
//                         (the windows', the code view's) and the main
//                         window's width and height, and ends
//   KODREL_PLAIN_WIDGETS  the same widgets and captions (the main window's
//                         form, its code view a plain QPlainTextEdit, the
//                         status bar's label, built by its generated code)
//                         in the fonts and the size that its four arguments
//                         give, with none of Kodrel's code
//   neither               one empty main window

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QApplication>
#include <QMainWindow>
#include <QWindow>

#if defined(KODREL_FULL_STARTUP)
#include "Startup.h"
#include "Unit1.h"
#include "DesignedFont.h"
#elif defined(KODREL_PLAIN_WIDGETS)
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include "ui_PlainUnit1.h"
#endif

namespace {

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value)
            return value;
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// Notes that the window has been painted.
class TPaintWatch : public QObject {
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Painted = true;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
#if defined(KODREL_FULL_STARTUP)
    if (argc > 1 && std::string(argv[1]) == "--layout") {
        SetUpApplication();
        CreateForms();
        std::printf("%s\n%s\n%d\n%d\n", qPrintable(QApplication::font().family()),
                    qPrintable(Form1->findChild<QWidget*>(QStringLiteral("Memo1"))->font().family()), Form1->width(),
                    Form1->height());
        return 0;
    }
    SetUpApplication();
    CreateForms();
    QWidget* shown = Form1;
#elif defined(KODREL_PLAIN_WIDGETS)
    if (argc < 5)
        return 2;
    QFont font(QString::fromLocal8Bit(argv[1]));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(7.5);
    QApplication::setFont(font);
    QMainWindow plain;
    Ui::TForm1 form;
    form.setupUi(&plain);
    form.Memo1->setFont(QFont(QString::fromLocal8Bit(argv[2]), form.Memo1->font().pointSize()));
    // The status bar's one label, and the window's size.
    form.StatusBar1->addWidget(new QLabel(QStringLiteral("Строка 1, столбец 1")));
    plain.resize(std::atoi(argv[3]), std::atoi(argv[4]));
    QWidget* shown = &plain;
#else
    QMainWindow minimal;
    QWidget* shown = &minimal;
#endif
    TPaintWatch watch;
    shown->installEventFilter(&watch);
    shown->show();
    while (!watch.Painted || !shown->windowHandle() || !shown->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    std::printf("%ld\n", ResidentKilobytes());
    std::fflush(stdout);
    return 0;
}
