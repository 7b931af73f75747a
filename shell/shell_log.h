// The shell's logging category, "pelmora.shell": warnings only unless enabled.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShell)
