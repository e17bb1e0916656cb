// Starts one of three programs and, once its main window is painted, prints
// the resident memory in kilobytes and ends; the start-up benchmark times it
// from outside.
//   KODREL_FULL_STARTUP   Kodrel's own start-up: application set-up, windows
//   KODREL_PLAIN_WIDGETS  the same widgets and captions (the main window's
//                         form, built by its generated code) in the same
//                         font, without any of Kodrel's logic
//   neither               one empty main window

#include <cstdio>
#include <fstream>
#include <string>

#include <QApplication>
#include <QMainWindow>
#include <QWindow>

#if defined(KODREL_FULL_STARTUP)
#include "Startup.h"
#include "Unit1.h"
#elif defined(KODREL_PLAIN_WIDGETS)
#include "DesignedFont.h"
#include "ui_Unit1.h"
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
    SetUpApplication();
    CreateForms();
    QWidget* shown = Form1;
#elif defined(KODREL_PLAIN_WIDGETS)
    QApplication::setFont(DesignedFont(kDesignedPointSize));
    QMainWindow plain;
    Ui::TForm1 form;
    form.setupUi(&plain);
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
