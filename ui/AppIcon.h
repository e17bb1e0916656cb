#pragma once

#include <QIcon>

// The application's icon in its six sizes, 128 down to 32 pixels, made once.
const QIcon& KodrelIcon();
