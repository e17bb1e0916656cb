#include "Startup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>

#include "AppIcon.h"
#include "BuildSettings.h"
#include "DesignedFont.h"
#include "RunFolders.h"
#include "RunSupport.h"
#include "Unit1.h"

void SetUpApplication()
{
    // Set once, before the windows: every widget is made in it and none is
    // laid out again. It also replaces the fonts the platform gives menus and
    // message boxes.
    QApplication::setFont(DesignedFont(kDesignedPointSize));
    // Qt's own texts (the save dialog, context menus, the boxes' buttons) in
    // Russian, where its catalogue is installed; else they stay English.
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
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

int RunKodrel(int argc, char** argv)
{
    QApplication application(argc, argv);
    SetUpApplication();
    // SIGTERM, SIGINT and SIGHUP (a logout, kill) end the event loop as
    // closing does, so that the windows and the run folders go as usual.
    const int stopping = kodrel::os::StoppingSignalsPipe();
    if (stopping >= 0) {
        auto* notifier = new QSocketNotifier(stopping, QSocketNotifier::Read, &application);
        QObject::connect(notifier, &QSocketNotifier::activated, &application, [stopping] {
            kodrel::os::DrainStoppingSignals(stopping);
            QCoreApplication::quit();
        });
    }
    CreateForms();
    Form1->show();
    // What an instance ended by SIGKILL left, once the window is up.
    QTimer::singleShot(0, &application, [] { TRunFolders::RemoveLeftFolders(); });
    const int status = application.exec();
    DestroyForms();
    return status;
}
