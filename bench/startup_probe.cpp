// Starts either Kodrel's windows or one empty main window, and once the main
// window is shown prints the resident memory in kilobytes and ends. The
// start-up benchmark times it from outside.

#include <cstdio>
#include <fstream>
#include <string>

#include <QApplication>
#include <QMainWindow>
#include <QWindow>

#ifdef KODREL_FULL_STARTUP
#include "Startup.h"
#include "Unit1.h"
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

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
#ifdef KODREL_FULL_STARTUP
    CreateForms();
    QWidget* shown = Form1;
#else
    QMainWindow minimal;
    QWidget* shown = &minimal;
#endif
    shown->show();
    while (!shown->windowHandle() || !shown->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("%ld\n", ResidentKilobytes());
    std::fflush(stdout);
    return 0;
}
