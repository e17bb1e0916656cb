/*
 * Runs the program from start to exit: the windows, held in Form1 to Form3, are made before the
 * event loop and destroyed after it.
 */
#include "Startup.h"

#include <QApplication>

#include "AppIcon.h"
#include "BuildSettings.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

void CreateForms()
{
    QApplication::setWindowIcon(KodrelIcon());
    Form1 = new TForm1;
    Form2 = new TForm2(Form1);
    Form3 = new TForm3(Form1);
}

void DestroyForms()
{
    delete Form1;  // the secondary windows go with it
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
}

int RunKodrel(int argc, char** argv)
{
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(KODREL_APP_ID));
    CreateForms();
    Form1->show();
    const int status = application.exec();
    // Widgets must be gone before the application object, which is destroyed on return.
    DestroyForms();
    return status;
}
