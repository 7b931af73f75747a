/*
 * Defines the logging category that the header declares for its users.
 */
#include "shell/shell_log.h"

Q_LOGGING_CATEGORY(lcShell, "pelmora.shell", QtWarningMsg)
