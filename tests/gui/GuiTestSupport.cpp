#include "GuiTestSupport.h"

#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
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

// Closes a modal window that its answer left open, unless it closes in a
// moment of its own.
void CloseIfStillOpen(QPointer<QWidget> modal)
{
    QTimer::singleShot(500, qApp, [modal] {
        if (modal && modal->isVisible()) {
            ++failedModals;
            modal->close();
        }
        --pendingModals;
    });
}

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
    QApplication application(argc, argv);
    SetUpApplication();
    return QTest::qExec(test, argc, argv);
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

void AnswerNextModal(std::function<void(QWidget*)> answer, QWidget* current)
{
    ++pendingModals;
    auto* timer = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, answer, current] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != current && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            QPointer<QWidget> guarded(modal);
            answer(modal);
            if (guarded && guarded->isVisible())
                CloseIfStillOpen(guarded);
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
    for (int i = 0; i < 700 && pendingModals > 0; ++i)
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
