#include "Unit3.h"

#include <QDesktopServices>
#include <QKeyEvent>

#include "AppIcon.h"
#include "BuildSettings.h"
#include "SecondaryWindow.h"

TForm3* Form3 = nullptr;

namespace {

TForm3::TUrlOpener& UrlOpener()
{
    static TForm3::TUrlOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

}  // namespace

TForm3::TForm3(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    Image1->setPixmap(KodrelIcon().pixmap(32, 32));
    Label2->setText(QStringLiteral("Версия  " KODREL_VERSION));
    Label6->setText(QStringLiteral(KODREL_WEB_ADDRESS));
    Label6->installEventFilter(this);
    for (QLabel* label : {Image1, Label1, Label2, Label5, Label6})
        label->setFocusPolicy(Qt::NoFocus);
    SetUpSecondaryWindow(this);
    // Labels that are not wrapped take the width of their text.
    for (QLabel* label : {Label1, Label2, Label6})
        label->resize(qMax(label->width(), label->sizeHint().width()), qMax(label->height(), label->sizeHint().height()));
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
}

TForm3::TUrlOpener TForm3::SetUrlOpener(TUrlOpener opener)
{
    std::swap(UrlOpener(), opener);
    return opener;
}

void TForm3::changeEvent(QEvent* event)
{
    // The form gives the link the palette's link colour; a style sheet reads
    // the palette once, so a new palette has it read again.
    if (event->type() == QEvent::PaletteChange)
        Label6->setStyleSheet(Label6->styleSheet());
    QDialog::changeEvent(event);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label6 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label6Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm3::keyPressEvent(QKeyEvent* event)
{
    // The window has no cancel button: Escape does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm3::showEvent(QShowEvent* event)
{
    placement_.Shown(this);
    QDialog::showEvent(event);
}

void TForm3::Label6Click()
{
    // Whatever the handler does, the window stays open.
    UrlOpener()(QUrl(Label6->text()));
}

void TForm3::Button1Click()
{
    accept();
}
