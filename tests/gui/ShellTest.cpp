// Start-up, the help window and the about window.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "BuildSettings.h"
#include "Dialogs.h"
#include "GuiTestSupport.h"
#include "Startup.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "WindowPlacement.h"

using namespace kodrel::test;

class TestShell : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createsTheMainWindowAndTheOthersOnTheirFirstShowing();
    void iconHasSixSizesOnEveryWindow();
    void helpWindowHoldsTheText();
    void helpWindowClosesByItsTitleBarOnly();
    void windowsReappearWhereTheyWereMoved();
    void windowHiddenBeforeItIsOnTheScreenKeepsItsNextPlace();
    void frameIsCentredOrAtTheDesktopsCorner_data();
    void frameIsCentredOrAtTheDesktopsCorner();
    void aboutWindowShowsNameVersionAndLink();
    void aboutLinkOpensTheConfiguredAddress();
    void aboutWindowCloses_data();
    void aboutWindowCloses();
    void escapeLeavesTheAboutWindowOpen();
    void linkTakesThePalettesLinkColour();
    void unexpectedBoxFailsTheTestAndClosesUnseen();
    void compilerListTakesThePlaceBesideTheMainWindow_data();
    void compilerListTakesThePlaceBesideTheMainWindow();
    void noSessionBusIsStartedForTheTests();

private:
    // Shows a secondary window from its menu command and runs `inside` while
    // it is up; `inside` decides whether and how it closes.
    using TWindow = QDialog* (*)();
    void WhileShown(const char* command, TWindow window, const std::function<void()>& inside);
    // The help or about window, made by showing it once.
    void MakeByShowing(const char* command, TWindow window);
    template <typename T>
    static T* Find(QWidget* window, const char* name)
    {
        return FindControl<T>(window, name);
    }
};

void TestShell::init()
{
    CreateForms();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void TestShell::cleanup()
{
    QVERIFY(AllModalsAnswered());
    DestroyForms();
}

// The windows as the main window makes them, looked at once shown.
QDialog* Help()
{
    return Form2;
}

QDialog* About()
{
    return Form3;
}

// Whether the window's placement on the screen, once a window manager has
// framed it, is still to come (WindowPlacement.cpp).
bool PlacementPending(const QWidget* window)
{
    return window->findChild<QObject*>(QStringLiteral("PlaceWhenShown"), Qt::FindDirectChildrenOnly) != nullptr;
}

void TestShell::WhileShown(const char* command, TWindow window, const std::function<void()>& inside)
{
    AnswerNextModal([window, inside](QWidget* modal) {
        if (modal != window()) {
            modal->close();
            return;
        }
        inside();
    });
    Find<QAction>(Form1, command)->trigger();  // returns once the window is closed
    QVERIFY(AllModalsAnswered());
    QVERIFY(window() && !window()->isVisible());
}

void TestShell::MakeByShowing(const char* command, TWindow window)
{
    WhileShown(command, window, [window] { window()->close(); });
}

void TestShell::createsTheMainWindowAndTheOthersOnTheirFirstShowing()
{
    DestroyForms();
    QCOMPARE(QApplication::topLevelWidgets().count(), 0);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("before"));
    CreateForms();
    // Only the main window, hidden until the event loop shows it; it has no
    // owner.
    QVERIFY(Form1 && !Form2 && !Form3);
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!qobject_cast<QDialog*>(window), qPrintable(window->objectName()));
    QCOMPARE(Form1->parentWidget(), nullptr);
    QVERIFY(!Form1->isVisible());
    // The main window's creation set the application's title.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Kodrel"));
    // Each secondary window is made by its first showing, belongs to the
    // main window and is the same window the next time.
    Form1->show();
    MakeByShowing("N12", Help);
    QVERIFY(Form2 && !Form3);
    QCOMPARE(Form2->parentWidget(), Form1);
    MakeByShowing("N13", About);
    QCOMPARE(Form3->parentWidget(), Form1);
    QDialog* help = Form2;
    MakeByShowing("N12", Help);
    QCOMPARE(Form2, help);
    // And goes with it.
    DestroyForms();
    QVERIFY(!Form2 && !Form3);
    QCOMPARE(QApplication::topLevelWidgets().count(), 0);
    CreateForms();
    Form1->show();
}

void TestShell::iconHasSixSizesOnEveryWindow()
{
    MakeByShowing("N12", Help);
    MakeByShowing("N13", About);
    const QList<QSize> expected = {{128, 128}, {96, 96}, {72, 72}, {64, 64}, {48, 48}, {32, 32}};
    for (QWidget* window : std::initializer_list<QWidget*>{Form1, Form2, Form3}) {
        const QIcon icon = window->windowIcon();
        for (const QSize& size : expected) {
            QVERIFY2(icon.availableSizes().contains(size), qPrintable(window->objectName()));
            const QImage image = icon.pixmap(size).toImage();
            QCOMPARE(image.size(), size);
            QVERIFY(image.hasAlphaChannel());
            QCOMPARE(image.depth(), 32);
            // Disabled, as Qt greys it.
            const QImage disabled = icon.pixmap(size, QIcon::Disabled).toImage();
            QCOMPARE(disabled.size(), size);
            QVERIFY(disabled != image);
        }
    }
}

void TestShell::helpWindowHoldsTheText()
{
    MakeByShowing("N12", Help);
    QCOMPARE(Form2->windowTitle(), QStringLiteral("Справка"));
    auto* label = Find<QLabel>(Form2, "Label1");
    QCOMPARE(label->text(),
             QStringLiteral("Программа Kodrel предназначена для автоматического создания исходных кодов программ на "
                            "языке Pascal, направленных на работу с массивами. Для начала работы выберите размерность "
                            "массива, тип его данных и способ заполнения в пунктах \"Размерность\", \"Тип данных\", "
                            "\"Ввод данных\" соответственно. Затем отметьте одно или несколько условий задачи, которую "
                            "необходимо выполнить (однако более одного вида сортировки в одной программе использовать "
                            "не рекомендуется) в пункте \"Необходимо найти\". Нажмите кнопку \"Вывести код программы\" "
                            "и получите исходный код программы, который можете скопировать или сохранить в файл."));
    QVERIFY(label->wordWrap());
    const qreal scale = Form2->width() / 352.0;
    QVERIFY(scale >= 1.0);
    QCOMPARE(label->pos(), QPoint(qRound(8 * scale), qRound(8 * scale)));
    QVERIFY(qAbs(label->width() - 337 * scale) <= 1);
    QVERIFY(qAbs(Form2->height() - 168 * scale) <= 1);
    // The whole text is inside the window.
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    QVERIFY(label->geometry().bottom() < Form2->height());
    QCOMPARE(Form2->minimumSize(), Form2->maximumSize());
    QCOMPARE(Form2->font().pointSize(), 8);
    QVERIFY(!(Form2->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    for (QWidget* child : Form2->findChildren<QWidget*>())
        QCOMPARE(child->focusPolicy(), Qt::NoFocus);
}

void TestShell::helpWindowClosesByItsTitleBarOnly()
{
    for (int showing = 0; showing < 2; ++showing) {
        QString text;
        WhileShown("N12", Help, [&text] {
            text = Find<QLabel>(Form2, "Label1")->text();
            for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter})
                QTest::keyClick(Form2, key);
            if (Form2->isVisible())
                Form2->close();  // the title bar's close button
            else
                text = QStringLiteral("closed by a key");
        });
        QVERIFY(text.startsWith(QStringLiteral("Программа Kodrel")));
    }
}

void TestShell::windowsReappearWhereTheyWereMoved()
{
    for (auto [command, made] : {std::pair<const char*, TWindow>{"N12", Help}, {"N13", About}}) {
        // Centred on the desktop the first time, once it is on the screen;
        // then moved, as a user moves it.
        QPoint first;
        WhileShown(command, made, [&first, made = made] {
            QDialog* w = made();
            const QRect desktop = w->screen()->availableGeometry();
            const auto middle = [w] { return w->frameGeometry().center(); };
            QTRY_VERIFY2((middle() - desktop.center()).manhattanLength() <= 40,
                         qPrintable(QStringLiteral("%1,%2").arg(middle().x()).arg(middle().y())));
            // Placed again once on the screen, where a window manager has
            // framed it (WindowPlacement.cpp): the user's move comes after.
            QTRY_VERIFY(!PlacementPending(w));
            first = w->pos();
            w->move(first + QPoint(40, 30));
            QTRY_COMPARE(w->windowHandle()->framePosition(), first + QPoint(40, 30));
            w->close();
        });
        QDialog* window = made();
        QPoint second;
        WhileShown(command, made, [&second, w = window] {
            second = w->pos();
            w->close();
        });
        QCOMPARE(second, first + QPoint(40, 30));
    }
}

// A window placed as the windows are, from its showEvent.
class TPlacedWindow : public QWidget {
protected:
    void showEvent(QShowEvent* event) override
    {
        placement_.Shown(this);
        QWidget::showEvent(event);
    }

private:
    TFirstShowPlacement placement_;
};

// Hidden again before it came on the screen, then moved: the next showing
// leaves it where it was moved, the first showing's placement given up.
void TestShell::windowHiddenBeforeItIsOnTheScreenKeepsItsNextPlace()
{
    TPlacedWindow window;
    window.resize(200, 100);
    window.show();
    window.hide();  // before the event loop has brought it on the screen
    window.move(window.pos() + QPoint(40, 30));
    const QPoint moved = window.pos();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!PlacementPending(&window));
    QCOMPARE(window.pos(), moved);
}

void TestShell::frameIsCentredOrAtTheDesktopsCorner_data()
{
    // The frame's size, title bar and borders included, against the
    // desktop's; larger on a side, it starts at the desktop's edge there.
    QTest::addColumn<int>("wider");
    QTest::addColumn<int>("taller");
    QTest::newRow("half the desktop") << -640 << -512;
    QTest::newRow("an odd pixel smaller") << -641 << -513;
    QTest::newRow("as large as the desktop") << 0 << 0;
    QTest::newRow("a pixel smaller") << -1 << -1;
    QTest::newRow("wider") << 100 << -200;
    QTest::newRow("taller") << -200 << 100;
    QTest::newRow("larger both ways") << 50 << 60;
}

void TestShell::frameIsCentredOrAtTheDesktopsCorner()
{
    QFETCH(int, wider);
    QFETCH(int, taller);
    // The frame's margins, as the system adds them, from a first window.
    QMargins margins;
    {
        TPlacedWindow probe;
        probe.resize(200, 100);
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        QTRY_VERIFY(!PlacementPending(&probe));
        margins = probe.windowHandle()->frameMargins();
    }
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize frame = desktop.size() + QSize(wider, taller);
    TPlacedWindow window;
    window.resize(frame.shrunkBy(margins));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!PlacementPending(&window));
    const QRect placed = window.windowHandle()->frameGeometry();
    QCOMPARE(placed.size(), frame);
    // Centred: as much room on either side, or a pixel more right or below.
    const int left = placed.left() - desktop.left();
    const int right = desktop.right() - placed.right();
    const int top = placed.top() - desktop.top();
    const int bottom = desktop.bottom() - placed.bottom();
    if (wider >= 0) {
        QCOMPARE(left, 0);
    } else {
        QVERIFY2(right - left == 0 || right - left == 1, qPrintable(QStringLiteral("%1 | %2").arg(left).arg(right)));
    }
    if (taller >= 0) {
        QCOMPARE(top, 0);
    } else {
        QVERIFY2(bottom - top == 0 || bottom - top == 1, qPrintable(QStringLiteral("%1 | %2").arg(top).arg(bottom)));
    }
}

void TestShell::aboutWindowShowsNameVersionAndLink()
{
    MakeByShowing("N13", About);
    QCOMPARE(Form3->windowTitle(), QStringLiteral("Kodrel"));
    const qreal scale = Form3->width() / 213.0;
    QVERIFY(scale >= 1.0);
    QVERIFY(qAbs(Form3->height() - 201 * scale) <= 1);
    QCOMPARE(Form3->minimumSize(), Form3->maximumSize());
    QCOMPARE(Form3->font().pointSize(), 8);

    auto* name = Find<QLabel>(Form3, "Label1");
    QCOMPARE(name->text(), QStringLiteral("Kodrel"));
    QVERIFY(name->font().bold());
    QCOMPARE(Find<QLabel>(Form3, "Label2")->text(), QStringLiteral("Версия  1.0.0"));
    auto* comment = Find<QLabel>(Form3, "Label5");
    QCOMPARE(comment->text(), QStringLiteral("Ваши комментарии относительно работы программы, а так же советы, "
                                             "благодарности, жалобы и прочую критику оставляйте на сайте:"));
    QVERIFY(comment->wordWrap());
    QVERIFY(qAbs(comment->width() - 193 * scale) <= 1);

    auto* link = Find<QLabel>(Form3, "Label6");
    QCOMPARE(link->text(), QStringLiteral(KODREL_WEB_ADDRESS));
    link->ensurePolished();
    QCOMPARE(link->palette().color(QPalette::WindowText), Form3->palette().color(QPalette::Link));
    QVERIFY(!link->font().underline());
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(link->sizeHint().width() <= link->width());
    QVERIFY(comment->geometry().bottom() < link->y());

    auto* image = Find<QLabel>(Form3, "Image1");
    QCOMPARE(image->pos(), QPoint(qRound(16 * scale), qRound(24 * scale)));
    QCOMPARE(image->pixmap().size(), QSize(32, 32));
    QVERIFY(!image->hasScaledContents());
    QCOMPARE(image->alignment(), Qt::AlignLeft | Qt::AlignTop);

    auto* ok = Find<QPushButton>(Form3, "Button1");
    QCOMPARE(ok->text(), QStringLiteral("Ok"));
    QVERIFY(qAbs(ok->x() - 64 * scale) <= 1 && qAbs(ok->y() - 168 * scale) <= 1);
    for (QWidget* child : Form3->findChildren<QWidget*>())
        if (child != ok)
            QVERIFY2(child->focusPolicy() == Qt::NoFocus, qPrintable(child->objectName()));
    QVERIFY(ok->focusPolicy() & Qt::TabFocus);
}

void TestShell::aboutLinkOpensTheConfiguredAddress()
{
    QList<QUrl> opened;
    const TForm3::TUrlOpener previous = TForm3::SetUrlOpener([&opened](const QUrl& url) { opened << url; });
    bool stayedOpen = false;
    WhileShown("N13", About, [&stayedOpen] {
        auto* link = Find<QLabel>(Form3, "Label6");
        QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        stayedOpen = Form3->isVisible();
        Find<QPushButton>(Form3, "Button1")->click();
    });
    TForm3::SetUrlOpener(previous);
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral(KODREL_WEB_ADDRESS))});
    QVERIFY(stayedOpen);
}

void TestShell::aboutWindowCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ok clicked") << "click";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("Return") << "return";
    QTest::newRow("Space") << "space";
}

void TestShell::aboutWindowCloses()
{
    QFETCH(QString, how);
    bool focused = false;
    WhileShown("N13", About, [&how, &focused] {
        auto* ok = Find<QPushButton>(Form3, "Button1");
        // No test macro in here: a failing one would leave the window open.
        for (int i = 0; i < 200 && !ok->hasFocus(); ++i)
            QTest::qWait(10);
        focused = ok->hasFocus();
        if (how == QLatin1String("click"))
            QTest::mouseClick(ok, Qt::LeftButton);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(Form3, Qt::Key_Enter);
        else if (how == QLatin1String("return"))
            QTest::keyClick(Form3, Qt::Key_Return);
        else
            QTest::keyClick(ok, Qt::Key_Space);
        if (Form3->isVisible())
            Form3->close();
    });
    QVERIFY(focused);
    QCOMPARE(Form3->result(), int(QDialog::Accepted));
}

void TestShell::escapeLeavesTheAboutWindowOpen()
{
    bool stayedOpen = false;
    WhileShown("N13", About, [&stayedOpen] {
        QTest::keyClick(Form3, Qt::Key_Escape);
        QTest::keyClick(Find<QPushButton>(Form3, "Button1"), Qt::Key_Escape);
        stayedOpen = Form3->isVisible();
        Form3->close();
    });
    QVERIFY(stayedOpen);
}

void TestShell::linkTakesThePalettesLinkColour()
{
    MakeByShowing("N13", About);
    auto* link = Find<QLabel>(Form3, "Label6");
    link->ensurePolished();
    const QPalette light = QApplication::palette();
    QCOMPARE(link->palette().color(QPalette::WindowText), light.color(QPalette::Link));
    // A dark palette, as a desktop with a dark theme gives.
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();
    link->ensurePolished();
    const QColor shown = link->palette().color(QPalette::WindowText);
    QApplication::setPalette(light);
    QCOMPARE(shown, QColor(0x8a, 0xb4, 0xf8));
}

// The harness itself: a box or a file dialog that a test has not answered
// fails that test there and then (here expected), and is closed at once as
// Escape closes it, without being shown, instead of waiting for a user.
namespace {

// Counts the times the windows it watches are shown.
class TShowCounter : public QObject {
public:
    int Shown = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++Shown;
        return false;
    }
};

}  // namespace

void TestShell::unexpectedBoxFailsTheTestAndClosesUnseen()
{
    TShowCounter seen;
    bool shown = false;
    QTimer guard;  // should a real window open after all, it is closed and told
    guard.setInterval(20);
    connect(&guard, &QTimer::timeout, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    guard.start();

    QMessageBox question(QMessageBox::Question, QStringLiteral("Kodrel"),
                         QStringLiteral("Сохранить изменения в программе?"),
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, Form1);
    QEXPECT_FAIL("", "a box that nobody answers fails the test", Continue);
    const QMessageBox::StandardButton answer = TMessageBox::Exec(question);
    QCOMPARE(answer, QMessageBox::Cancel);
    QMessageBox error(QMessageBox::Critical, QStringLiteral("Kodrel"), QStringLiteral("Ошибка"), QMessageBox::Ok,
                      Form1);
    QEXPECT_FAIL("", "a box that nobody answers fails the test", Continue);
    const QMessageBox::StandardButton closed = TMessageBox::Exec(error);
    QCOMPARE(closed, QMessageBox::Ok);
    QFileDialog dialog(Form1);
    for (QWidget* window : {static_cast<QWidget*>(&question), static_cast<QWidget*>(&error), static_cast<QWidget*>(&dialog)})
        window->installEventFilter(&seen);
    QEXPECT_FAIL("", "a dialog that nobody answers fails the test", Continue);
    const QString chosen = TFileDialog::ExecOpen(dialog);
    QCOMPARE(chosen, QString());
    QVERIFY(!shown);
    QVERIFY(!question.isVisible() && !error.isVisible() && !dialog.isVisible());
    // Unseen: the file dialog was never shown; nor, asked once more, is a box.
    QEXPECT_FAIL("", "a box that nobody answers fails the test", Continue);
    const QMessageBox::StandardButton again = TMessageBox::Exec(question);
    QCOMPARE(again, QMessageBox::Cancel);
    QCOMPARE(seen.Shown, 0);

    guard.stop();
    // Any other modal window, opened as the program opens its own: it fails
    // the test too, and is closed once up.
    QDialog unexpected(Form1);
    bool forced = false;
    QTimer::singleShot(5000, &unexpected, [&unexpected, &forced] {
        forced = unexpected.isVisible();
        unexpected.close();
    });
    QEXPECT_FAIL("", "a modal window that nobody waits for fails the test", Continue);
    unexpected.exec();
    // Had the watch said nothing, the failure expected above would be this
    // passing check's, which then fails the test.
    QVERIFY(!unexpected.isVisible());
    QVERIFY(!forced);
    // The box of a slow save asks nothing and goes by itself: it fails
    // nothing.
    QMessageBox writing(QMessageBox::Information, QStringLiteral("Kodrel"), QStringLiteral("Запись в файл…"),
                        QMessageBox::Cancel, Form1);
    writing.setObjectName(QStringLiteral("WriteBox"));
    writing.setWindowModality(Qt::ApplicationModal);
    writing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&writing));
    writing.hide();

    // Without a watch, as in the program itself, the dialog is shown.
    TFileDialog::SetUnansweredWatch({});
    AnswerNextModal([](QWidget* modal) { modal->close(); });
    const QString cancelled = TFileDialog::ExecOpen(dialog);
    WatchForUnexpectedWindows();
    QCOMPARE(cancelled, QString());
    QVERIFY(AllModalsAnswered());

    // Answers and file names armed and never used are told after the test,
    // and dropped.
    TFileDialog::SetNextFileName(QStringLiteral("x.pas"));
    TMessageBox::SetNextAnswer([](QMessageBox&) { return QMessageBox::Ok; });
    QCOMPARE(UnusedAnswers(), QStringLiteral("1 answer(s) to boxes that did not come; a file name for a dialog that "
                                             "did not come"));
    QVERIFY(!TFileDialog::HasNextFileName());
    QCOMPARE(TMessageBox::PendingAnswers(), 0);
    QCOMPARE(UnusedAnswers(), QString());
}

// Where D-Bus can start a session bus for an X display (Debian's dbus-x11),
// the tests have none started for theirs: such a bus would outlive them.
void TestShell::noSessionBusIsStartedForTheTests()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (QGuiApplication::platformName() != QLatin1String("xcb") || display.isEmpty())
        QSKIP("only an X display gets a bus started for it");
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty())
        QSKIP("dbus-launch (Debian's dbus-x11) is not installed");
    // A bus is started, if at all, while the toolkit sets up, which waits
    // for its address: by now the main window has been shown.
    const auto startOf = [](const QString& process) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
        if (!stat.open(QIODevice::ReadOnly))
            return -1LL;
        const QByteArray fields = stat.readAll();
        return fields.mid(fields.lastIndexOf(')') + 2).split(' ').value(19).toLongLong();
    };
    const long long testStart = startOf(QString::number(QCoreApplication::applicationPid()));
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString& process : processes) {
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(process));
        if (!command.open(QIODevice::ReadOnly) || !command.readAll().startsWith("dbus-launch"))
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(process));
        if (!environment.open(QIODevice::ReadOnly))
            continue;
        const bool ours = environment.readAll().split('\0').contains("DISPLAY=" + display) &&
                          startOf(process) >= testStart;
        QVERIFY2(!ours, qPrintable(QStringLiteral("dbus-launch %1 was started for this test's display").arg(process)));
    }
}

// The compiler's list, 300 by 150, beside a main window of no frame, placed
// on the screen's free area D: the offsets from D's edges are the data.
void TestShell::compilerListTakesThePlaceBesideTheMainWindow_data()
{
    QTest::addColumn<QRect>("main");   // x from D's left (or, negative, from its right), y likewise
    QTest::addColumn<QPoint>("list");  // the list's top-left, the same way
    QTest::newRow("to the right") << QRect(10, 20, 200, 100) << QPoint(210, 20);
    QTest::newRow("to the right, just room") << QRect(-500, 20, 200, 100) << QPoint(-300, 20);
    QTest::newRow("a pixel short on the right: below") << QRect(-499, 20, 200, 100) << QPoint(-499, 120);
    QTest::newRow("to the right, held on the screen") << QRect(10, -50, 200, 50) << QPoint(210, -150);
    QTest::newRow("below, held on the screen") << QRect(-200, 20, 200, 100) << QPoint(-300, 120);
    QTest::newRow("below, just room") << QRect(-200, -250, 200, 100) << QPoint(-300, -150);
    QTest::newRow("neither right nor below: to the left") << QRect(-200, -160, 200, 160) << QPoint(-500, -160);
    QTest::newRow("to the left, just room") << QRect(-500, -249, 500, 100) << QPoint(-800, -249);
}

void TestShell::compilerListTakesThePlaceBesideTheMainWindow()
{
    QFETCH(QRect, main);
    QFETCH(QPoint, list);
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(desktop.width() >= 800 && desktop.height() >= 500, qPrintable(QString::number(desktop.width())));
    const auto x = [&](int offset) { return offset >= 0 ? desktop.left() + offset : desktop.right() + 1 + offset; };
    const auto y = [&](int offset) { return offset >= 0 ? desktop.top() + offset : desktop.bottom() + 1 + offset; };
    QWidget window;
    window.setGeometry(x(main.x()), y(main.y()), main.width(), main.height());
    TForm4 errors;
    errors.resize(300, 150);
    errors.PlaceBeside(&window);
    QCOMPARE(errors.pos(), QPoint(x(list.x()), y(list.y())));
    QVERIFY(!errors.geometry().intersects(window.geometry()));
    QVERIFY(desktop.contains(errors.geometry()));

    // Where it fits nowhere: at the bottom of the screen, in the middle.
    window.setGeometry(desktop);
    errors.PlaceBeside(&window);
    QCOMPARE(errors.pos(), QPoint(desktop.left() + (desktop.width() - 300) / 2, desktop.bottom() + 1 - 150));
}

int main(int argc, char** argv)
{
    TestShell test;
    return RunGuiTests(argc, argv, &test);
}

#include "ShellTest.moc"
