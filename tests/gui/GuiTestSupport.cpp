#include "GuiTestSupport.h"

#include <memory>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace kodrel::test {

namespace {

int pendingModals = 0;
int missedModals = 0;

}  // namespace

int RunGuiTests(int argc, char** argv, QObject* test)
{
    QTemporaryDir home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        const QString folder = home.filePath(QString::fromLatin1(variable));
        QDir().mkpath(folder);
        qputenv(variable, folder.toLocal8Bit());
    }
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    // The toolkit's own dialogs, whatever desktop the tests run on.
    qputenv("QT_QPA_PLATFORMTHEME", "");
    QApplication application(argc, argv);
    return QTest::qExec(test, argc, argv);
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
            --pendingModals;
            answer(modal);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            --pendingModals;
            ++missedModals;
        }
    });
    timer->start();
}

bool AllModalsAnswered()
{
    for (int i = 0; i < 600 && pendingModals > 0; ++i)
        QTest::qWait(10);
    const bool answered = pendingModals == 0 && missedModals == 0;
    missedModals = 0;
    return answered;
}

}  // namespace kodrel::test
