/*
 * Defines the widgets' logging category, silent below warnings unless configured otherwise.
 */
#include "util/widgets/widgets_log.h"

Q_LOGGING_CATEGORY(lcWidgets, "pelmora.widgets", QtWarningMsg)
