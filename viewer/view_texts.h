// Message texts of the drawing view by string number, with the view's own English text for the
// numbers the string table does not hold.
#pragma once

#include <QString>

QString ViewText(int id);
