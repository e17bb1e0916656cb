#include "AppIcon.h"

QIcon KodrelIcon()
{
    QIcon icon;
    for (int size : {128, 96, 72, 64, 48, 32})
        icon.addFile(QStringLiteral(":/icons/kodrel-%1.png").arg(size), QSize(size, size));
    return icon;
}
