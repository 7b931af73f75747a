// The library's logging category, "pelmora.dgn"; warnings and above by default.
#pragma once

#include <QtCore/QLoggingCategory>

namespace dgn {
Q_DECLARE_LOGGING_CATEGORY(lcDgn)
}
