#include "AppIcon.h"

#include <QCoreApplication>

namespace {

QIcon* icon = nullptr;

}  // namespace

// Decoded on first use and kept until the application goes.
const QIcon& KodrelIcon()
{
    if (!icon) {
        icon = new QIcon;
        for (int size : {128, 96, 72, 64, 48, 32})
            icon->addFile(QStringLiteral(":/icons/kodrel-%1.png").arg(size), QSize(size, size));
        qAddPostRoutine([] {
            delete icon;
            icon = nullptr;
        });
    }
    return *icon;
}
