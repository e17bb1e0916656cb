// Starts one of three programs and, once its main window is painted, prints
// the resident memory in kilobytes and ends; the start-up benchmark times it
// from outside.
//   KODREL_FULL_STARTUP   Kodrel's own start-up: application set-up, windows;
//                         with --layout FILE it writes into FILE the font
//                         families it chose (the windows', the code view's),
//                         the main window's size, the status bar's height,
//                         the track bar's range and position and every
//                         control's geometry, and ends
//   KODREL_PLAIN_WIDGETS  the same widgets and captions (the main window's
//                         form, its code view a plain QPlainTextEdit, the
//                         status bar's label, built by its generated code)
//                         in the fonts, sizes, places and states that the
//                         FILE it is given holds, its code view's scroll bars
//                         as the window has them, and the same window icon,
//                         with none of Kodrel's code
//   neither               one empty main window

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QWindow>

#if defined(KODREL_FULL_STARTUP)
#include <QSlider>

#include "Startup.h"
#include "Unit1.h"
#elif defined(KODREL_PLAIN_WIDGETS)
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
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
    if (argc > 2 && std::string(argv[1]) == "--layout") {
        SetUpApplication();
        CreateForms();
        std::ofstream layout(argv[2]);
        layout << QApplication::font().family().toStdString() << "\n"
               << Form1->findChild<QWidget*>(QStringLiteral("Memo1"))->font().family().toStdString() << "\n"
               << Form1->width() << " " << Form1->height() << " "
               << Form1->findChild<QWidget*>(QStringLiteral("StatusBar1"))->height() << "\n";
        const auto* trackBar = Form1->findChild<QSlider*>(QStringLiteral("TrackBar1"));
        layout << trackBar->minimum() << " " << trackBar->maximum() << " " << trackBar->value() << "\n";
        for (const QWidget* control : Form1->centralWidget()->findChildren<QWidget*>())
            if (!control->objectName().isEmpty() && !control->objectName().startsWith(QLatin1String("qt_")))
                layout << control->objectName().toStdString() << " " << control->x() << " " << control->y() << " "
                       << control->width() << " " << control->height() << "\n";
        return layout ? 0 : 1;
    }
    SetUpApplication();
    CreateForms();
    QWidget* shown = Form1;
#elif defined(KODREL_PLAIN_WIDGETS)
    std::ifstream layout(argc > 1 ? argv[1] : "");
    std::string family, codeFamily;
    int width = 0, height = 0, statusHeight = 0;
    int minimum = 0, maximum = 0, position = 0;
    if (!std::getline(layout, family) || !std::getline(layout, codeFamily) ||
        !(layout >> width >> height >> statusHeight >> minimum >> maximum >> position))
        return 2;
    // The same window icon, each size's file read when it is drawn.
    QIcon icon;
    for (int size : {128, 96, 72, 64, 48, 32})
        icon.addFile(QStringLiteral(":/icons/kodrel-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QFont font(QString::fromStdString(family));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(7.5);
    QApplication::setFont(font);
    QMainWindow plain;
    Ui::TForm1 form;
    form.setupUi(&plain);
    // The code view's font and scroll bars, and the track bar's range and
    // position, as the window shows them.
    form.Memo1->setFont(QFont(QString::fromStdString(codeFamily), form.Memo1->font().pointSize()));
    form.Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    form.Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    form.TrackBar1->setRange(minimum, maximum);
    form.TrackBar1->setValue(position);
    // The status bar's one label, and every control where Kodrel put it.
    form.StatusBar1->addWidget(new QLabel(QStringLiteral("Строка 1, столбец 1")));
    form.StatusBar1->setFixedHeight(statusHeight);
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    while (layout >> name >> x >> y >> w >> h)
        if (auto* control = plain.findChild<QWidget*>(QString::fromStdString(name)))
            control->setGeometry(x, y, w, h);
    plain.resize(width, height);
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
