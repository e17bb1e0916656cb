#pragma once

#include <QIcon>

// The application's icon in its six sizes, 128 down to 32 pixels, made once;
// a size is decoded when it is first drawn.
const QIcon& KodrelIcon();
