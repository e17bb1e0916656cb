#include "Startup.h"

#include <QApplication>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif
#include <QSocketNotifier>
#include <QTimer>

#include "AppIcon.h"
#include "BuildSettings.h"
#include "DesignedFont.h"
#include "FileWrite.h"
#include "QtTexts.h"
#include "Recovery.h"
#include "RunFolders.h"
#include "RunSupport.h"
#include "Unit1.h"

void SetUpApplication()
{
    // Set once, before the windows: every widget is made in it and none is
    // laid out again. It also replaces the fonts the platform gives menus and
    // message boxes.
    QApplication::setFont(DesignedFont(kDesignedPointSize));
    // Qt's own texts (the file dialogs, context menus, the boxes' buttons) in
    // Russian, where its catalogue is installed; else they stay English.
    InstallQtTexts();
    QApplication::setWindowIcon(KodrelIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral(KODREL_APP_ID));
}

void CreateForms()
{
    Form1 = new TForm1;
}

void DestroyForms()
{
    delete Form1;  // the help and about windows, if made, go with it
    Form1 = nullptr;
}

namespace {

// SIGTERM, SIGINT or SIGHUP (kill, Ctrl+C, a logout): nobody is there to
// answer a question, so none is asked. The unsaved text goes into the
// recovery file first; then the event loop ends, also from inside a box,
// and the windows and the run folders go as usual.
void StopAtSignal()
{
    if (Form1) {
        const QString failure = Form1->Autosave()->WriteNow();
        if (!failure.isEmpty())
            kodrel::os::WriteMessage("kodrel: " + failure.toStdString());
    }
    QCoreApplication::exit(0);
}

}  // namespace

void AnswerSessionEnd(bool mayAsk, const std::function<void()>& release, const std::function<void()>& cancel)
{
    if (!Form1)
        return;
    const bool mayEnd = Form1->MayEndSession(mayAsk);
    if (mayAsk)
        release();
    if (!mayEnd)
        cancel();
}

int RunKodrel(int argc, char** argv)
{
    QApplication application(argc, argv);
    SetUpApplication();
    const int stopping = kodrel::os::StoppingSignalsPipe();
    if (stopping >= 0) {
        auto* notifier = new QSocketNotifier(stopping, QSocketNotifier::Read, &application);
        QObject::connect(notifier, &QSocketNotifier::activated, &application, [stopping] {
            kodrel::os::DrainStoppingSignals(stopping);
            StopAtSignal();
        });
    }
#if QT_CONFIG(sessionmanager)
    // Before the session ends: the close question only where the session
    // manager lets it ask; elsewhere the text is kept for the next start.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application, [](QSessionManager& manager) {
        AnswerSessionEnd(
            manager.allowsInteraction(), [&manager] { manager.release(); }, [&manager] { manager.cancel(); });
    });
#endif
    CreateForms();
    Form1->show();
    // What an instance ended by SIGKILL left, once the window is up: its
    // run folders, and its unsaved program, offered.
    QTimer::singleShot(0, &application, [] { TRunFolders::RemoveLeftFolders(); });
    QTimer::singleShot(0, Form1, [] {
        OfferLeftPrograms(Form1, Form1->Autosave(),
                          [](const TRecoveredProgram& program) { return Form1->RestoreUnsaved(program); });
    });
    const int status = application.exec();
    DestroyForms();
    return status;
}
