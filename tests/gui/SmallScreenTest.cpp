// The main window on a screen smaller than its designed size at the scale
// in force, under a window manager that keeps a taskbar's room: it fits
// inside the available area, frame included, every control can be reached,
// none covers another and no caption is cut. The screen, the scale and the
// taskbar are the test run's (see tests/CMakeLists.txt); KODREL_CHOICES_SCROLL
// says whether the choices have to scroll there (1) or every control shows
// at once (0).

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

#include <csignal>
#include <sys/types.h>

#include "GuiTestSupport.h"
#include "Unit1.h"

using namespace kodrel::test;

class TestSmallScreen : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowFitsTheAvailableArea();
    void windowFramedLateFitsTheAvailableArea();
    void everyControlCanBeReached();
    void noControlCoversAnother();
    void noCaptionIsCut();

private:
    // The controls a user works with, and the group boxes around them.
    QList<QWidget*> Controls() const;
    // Where a control is on the screen, as far as its parents show it.
    QRect Shown(const QWidget* control) const;
    // The part of a control that it paints, as far as it is shown: a check
    // box or a radio button its box and caption, which stand at its left.
    QRect Painted(const QWidget* control) const;
    bool ChoicesScroll() const;
    // The window, frame included, fits the available area and fills it as
    // far as it needs the room.
    void CheckFitsTheArea() const;

    TForm1* window = nullptr;
};

void TestSmallScreen::init()
{
    window = new TForm1;
    // One test shows the window itself.
    if (qstrcmp(QTest::currentTestFunction(), "windowFramedLateFitsTheAvailableArea") == 0)
        return;
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The window manager tells the frame once the window is up.
    QTRY_VERIFY(window->windowHandle()->frameMargins().top() > 0);
}

void TestSmallScreen::cleanup()
{
    const QString unused = UnusedAnswers();
    QVERIFY2(unused.isEmpty(), qPrintable(unused));
    delete window;
    window = nullptr;
}

QList<QWidget*> TestSmallScreen::Controls() const
{
    QList<QWidget*> controls;
    for (QWidget* control : window->centralWidget()->findChildren<QWidget*>())
        if (!control->objectName().isEmpty() &&
            (qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
             qobject_cast<QGroupBox*>(control) || qobject_cast<QSlider*>(control) ||
             control->objectName() == QLatin1String("Memo1")))
            controls << control;
    return controls;
}

QRect TestSmallScreen::Shown(const QWidget* control) const
{
    QRect shown(control->mapToGlobal(QPoint(0, 0)), control->size());
    for (const QWidget* parent = control->parentWidget(); parent && !parent->isWindow();
         parent = parent->parentWidget())
        shown &= QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    return shown;
}

QRect TestSmallScreen::Painted(const QWidget* control) const
{
    QRect painted(control->mapToGlobal(QPoint(0, 0)), control->size());
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control))
        painted.setWidth(qMin(control->width(), control->sizeHint().width()));
    return painted & Shown(control);
}

bool TestSmallScreen::ChoicesScroll() const
{
    const auto* area = window->findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
    return area && area->verticalScrollBar()->isVisible();
}

void TestSmallScreen::windowFitsTheAvailableArea()
{
    CheckFitsTheArea();
}

// A window manager that frames the window only seconds after it is shown,
// as on a loaded machine: the window still takes the room the frame leaves.
void TestSmallScreen::windowFramedLateFitsTheAvailableArea()
{
    const pid_t manager = qEnvironmentVariableIntValue("KODREL_WINDOW_MANAGER_PID");
    QVERIFY2(manager > 0, "the window manager's process number is not told");
    struct THeldUp {
        pid_t Manager;
        ~THeldUp() { kill(Manager, SIGCONT); }
    };
    {
        QVERIFY(kill(manager, SIGSTOP) == 0);
        const THeldUp heldUp{manager};
        window->show();
        window->activateWindow();
        QTest::qWait(3000);  // the window manager's delay, not a wait for a state
    }
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY(window->windowHandle()->frameMargins().top() > 0);
    CheckFitsTheArea();
}

void TestSmallScreen::CheckFitsTheArea() const
{
    const QScreen* screen = window->screen();
    const QRect area = screen->availableGeometry();
    qInfo("screen %dx%d at %.2f, available %dx%d; window %dx%d in a frame of %dx%d", screen->geometry().width(),
          screen->geometry().height(), screen->devicePixelRatio(), area.width(), area.height(), window->width(),
          window->height(), window->windowHandle()->frameGeometry().width(),
          window->windowHandle()->frameGeometry().height());
    // Smaller than the screen's available area, as the run is meant to be.
    QVERIFY2(area.height() < screen->geometry().height(), "no room kept for a taskbar");
    // The frame as the window system has it now (the widget's may be older).
    const auto frame = [this] { return window->windowHandle()->frameGeometry(); };
    QTRY_VERIFY2(area.contains(frame()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                        .arg(frame().x())
                                                        .arg(frame().y())
                                                        .arg(frame().width())
                                                        .arg(frame().height())));
    QVERIFY(area.contains(window->statusBar()->mapToGlobal(QPoint(0, window->statusBar()->height() - 1))));
    QCOMPARE(ChoicesScroll(), qgetenv("KODREL_CHOICES_SCROLL") == "1");
    // Its designed size, or as large as the area lets it be.
    const qreal scale = FindControl<QWidget>(window, "GroupBox5")->width() / 441.0;
    const QWidget* memo = FindControl<QWidget>(window, "Memo1");
    // The window grows to the area once the frame is known, which may come
    // after the first show.
    if (memo->width() < 354 * scale - 1)
        QTRY_VERIFY(frame().width() >= area.width() - 1);
    if (memo->height() < 437 * scale - 1)
        QTRY_VERIFY(frame().height() >= area.height() - 1);
}

void TestSmallScreen::everyControlCanBeReached()
{
    const QRect area = window->screen()->availableGeometry();
    const bool scrolls = qgetenv("KODREL_CHOICES_SCROLL") == "1";
    auto* scrollArea = window->findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
    for (QWidget* control : Controls()) {
        const QString name = control->objectName();
        QVERIFY2(control->isVisible(), qPrintable(name));
        const bool inArea = scrollArea && scrollArea->isAncestorOf(control);
        if (!inArea || !scrolls) {
            QVERIFY2(Shown(control) == QRect(control->mapToGlobal(QPoint(0, 0)), control->size()),
                     qPrintable(name + QStringLiteral(" is hidden in part")));
            QVERIFY2(area.contains(Shown(control)), qPrintable(name + QStringLiteral(" is off the screen")));
        }
    }
    if (!scrolls)
        return;
    // Scrolled to, each control of the choices shows whole, inside the
    // screen: by the keyboard, as Tab goes through them, and by the scroll
    // bar, which goes to the end of the list.
    QVERIFY(scrollArea);
    // Tab moves the focus in the window the window manager has activated.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QWidget* start = FindControl<QWidget>(window, "Edit1");
    start->setFocus();
    QWidget* widget = start;
    int reached = 0;
    for (int step = 0; step < 100 && widget && (step == 0 || widget != start); ++step) {
        if (scrollArea->isAncestorOf(widget)) {
            QTRY_VERIFY2(Shown(widget) == QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()),
                         qPrintable(widget->objectName()));
            QVERIFY2(area.contains(Shown(widget)), qPrintable(widget->objectName()));
            ++reached;
        }
        // Tab in the code view indents; Ctrl+Tab goes on from it.
        QTest::keyClick(widget, Qt::Key_Tab, qobject_cast<QPlainTextEdit*>(widget) ? Qt::ControlModifier : Qt::NoModifier);
        widget = QApplication::focusWidget();
    }
    // The size field, its box, one button of each radio group (arrows go
    // on in a group), the fourteen tasks' boxes and their five fields.
    QCOMPARE(reached, 23);
    QScrollBar* bar = scrollArea->verticalScrollBar();
    bar->setValue(bar->maximum());
    auto* last = FindControl<QWidget>(window, "CheckBox16");
    QTRY_VERIFY(Shown(last) == QRect(last->mapToGlobal(QPoint(0, 0)), last->size()));
    auto* list = FindControl<QWidget>(window, "GroupBox5");
    QCOMPARE(Shown(list).bottom(), QRect(list->mapToGlobal(QPoint(0, 0)), list->size()).bottom());
}

void TestSmallScreen::noControlCoversAnother()
{
    const QList<QWidget*> controls = Controls();
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            // A group box holds its own controls.
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect both = Painted(a) & Painted(b);
            QVERIFY2(both.isEmpty(), qPrintable(QStringLiteral("%1 and %2").arg(a->objectName(), b->objectName())));
        }
    // Nor the choices' scroll area the code or the buttons.
    if (auto* area = window->findChild<QScrollArea*>(QStringLiteral("ScrollBox1")))
        for (const char* name : {"GroupBox6", "TrackBar1", "Button1", "Button2", "Button3", "Button4"})
            QVERIFY2(!area->geometry().intersects(FindControl<QWidget>(window, name)->geometry()), name);
}

void TestSmallScreen::noCaptionIsCut()
{
    for (QAbstractButton* button : window->centralWidget()->findChildren<QAbstractButton*>())
        QVERIFY2(button->sizeHint().width() <= button->width() && button->sizeHint().height() <= button->height(),
                 qPrintable(button->objectName()));
    for (QGroupBox* group : window->centralWidget()->findChildren<QGroupBox*>())
        QVERIFY2(group->fontMetrics().horizontalAdvance(group->title()) < group->width(),
                 qPrintable(group->objectName()));
    // The code view keeps room for code.
    const auto* memo = FindControl<QPlainTextEdit>(window, "Memo1");
    QVERIFY(memo->viewport()->width() >= 10 * memo->fontMetrics().horizontalAdvance(QLatin1Char('x')));
    QVERIFY(memo->viewport()->height() >= 3 * memo->fontMetrics().height());
}

int main(int argc, char** argv)
{
    TestSmallScreen test;
    return RunGuiTests(argc, argv, &test);
}

#include "SmallScreenTest.moc"
