#include "GuiTestSupport.h"

#include <memory>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "Dialogs.h"
#include "Startup.h"

namespace kodrel::test {

namespace {

int pendingModals = 0;
int failedModals = 0;

// Closes a modal window that its answer left open, unless it closes within
// `grace` milliseconds of its own.
void CloseIfStillOpen(QPointer<QWidget> modal, int grace)
{
    auto* timer = new QTimer(qApp);
    auto waited = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, modal, grace] {
        *waited += timer->interval();
        const bool open = modal && modal->isVisible();
        if (open && *waited < grace)
            return;
        timer->stop();
        timer->deleteLater();
        if (open) {
            ++failedModals;
            modal->close();
        }
        --pendingModals;
    });
    timer->start();
}

// The button that closes a box as Escape would, or its only one.
QMessageBox::StandardButton EscapeButton(QMessageBox& box)
{
    if (box.escapeButton())
        return box.standardButton(box.escapeButton());
    const QMessageBox::StandardButtons buttons = box.standardButtons();
    for (const QMessageBox::StandardButton button : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Close})
        if (buttons & button)
            return button;
    return box.buttons().isEmpty() ? QMessageBox::Ok : box.standardButton(box.buttons().constFirst());
}

// Any other modal window that opens while no test waits for one (a window
// of the program's own, a dialog of the toolkit's) fails the test and is
// closed as soon as it is up.
class TModalWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || window->windowModality() == Qt::NonModal || pendingModals > 0)
            return false;
        // The box of a slow save asks nothing: it goes by itself when the
        // write ends, and a loaded machine may well take longer than the
        // moment the box waits for.
        if (window->objectName() == QLatin1String("WriteBox"))
            return false;
        const QString what = QStringLiteral("a modal window that the test did not expect: \"%1\" (%2)")
                                 .arg(window->windowTitle(), window->objectName());
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        QTimer::singleShot(0, window, [guarded = QPointer<QWidget>(window)] {
            if (guarded)
                guarded->close();
        });
        return false;
    }
};

}  // namespace

int RunGuiTests(int argc, char** argv, QObject* test)
{
    QTemporaryDir home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        const QString folder = home.filePath(QString::fromLatin1(variable));
        QDir().mkpath(folder);
        qputenv(variable, folder.toLocal8Bit());
    }
    // The application's own settings (an INI file on every system) there
    // too: on Windows they would go to the user's application data.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("XDG_CONFIG_HOME")));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    // The toolkit's own dialogs, whatever desktop the tests run on.
    qputenv("QT_QPA_PLATFORMTHEME", "");
    // No session bus: without an address the toolkit's accessibility would
    // have D-Bus start one for the X display (dbus-launch --autolaunch),
    // which outlives the test. An address where nothing listens is none.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath(QStringLiteral("no-session-bus")).toLocal8Bit());
    QApplication application(argc, argv);
    SetUpApplication();
    WatchForUnexpectedWindows();
    return QTest::qExec(test, argc, argv);
}

// A box or dialog that a test neither answered nor waits for as a real
// window fails the test there and then, and is closed unseen: waiting for a
// user who is not there would only end at ctest's time limit.
void WatchForUnexpectedWindows()
{
    static TModalWatch* modals = nullptr;
    if (!modals) {
        modals = new TModalWatch(qApp);
        qApp->installEventFilter(modals);
    }
    TMessageBox::SetUnansweredWatch([](QMessageBox& box) -> std::optional<QMessageBox::StandardButton> {
        if (pendingModals > 0)
            return std::nullopt;  // the test waits for a real box
        const QString what = QStringLiteral("a message box that the test did not expect: \"%1\": %2")
                                 .arg(box.windowTitle(), box.text());
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        return EscapeButton(box);
    });
    TFileDialog::SetUnansweredWatch([](QFileDialog& dialog) {
        if (pendingModals > 0)
            return false;
        const QString what = QStringLiteral("a file dialog that the test did not expect: \"%1\"").arg(dialog.windowTitle());
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        return true;
    });
}

void ExpectMessageBox(TBoxSeen& seen, QPlainTextEdit* view)
{
    TMessageBox::SetNextAnswer([&seen, view](QMessageBox& box) {
        seen.Shown = true;
        seen.Caption = box.windowTitle();
        seen.Text = box.text();
        seen.Icon = box.icon();
        seen.Buttons = int(box.buttons().size());
        seen.Owner = box.parentWidget();
        if (view)
            seen.ViewWhileShown = view->toPlainText();
        return QMessageBox::Ok;
    });
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

void AnswerNextModal(std::function<void(QWidget*)> answer, QWidget* current, int grace)
{
    ++pendingModals;
    auto* timer = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, answer, current, grace] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != current && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            QPointer<QWidget> guarded(modal);
            answer(modal);
            if (guarded && guarded->isVisible())
                CloseIfStillOpen(guarded, grace);
            else
                --pendingModals;
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            --pendingModals;
            ++failedModals;
        }
    });
    timer->start();
}

bool AllModalsAnswered()
{
    for (int i = 0; i < 1500 && pendingModals > 0; ++i)
        QTest::qWait(10);
    const bool answered = pendingModals == 0 && failedModals == 0;
    failedModals = 0;
    return answered;
}

QString UnusedAnswers()
{
    QStringList unused;
    if (TMessageBox::PendingAnswers() > 0)
        unused << QStringLiteral("%1 answer(s) to boxes that did not come").arg(TMessageBox::PendingAnswers());
    if (TFileDialog::HasNextFileName())
        unused << QStringLiteral("a file name for a dialog that did not come");
    TMessageBox::ClearAnswers();
    TFileDialog::ClearNextFileName();
    if (!AllModalsAnswered())
        unused << QStringLiteral("a modal window that did not come or stayed open");
    return unused.join(QStringLiteral("; "));
}

}  // namespace kodrel::test
