// The screen size recorded by the home window when it is constructed; window placement compares against it.
#pragma once

#include <QSize>

extern QSize ScreenSize;
