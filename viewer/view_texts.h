// Message texts of the drawing view by string number.
#pragma once

#include <QString>

QString ViewText(int id);
