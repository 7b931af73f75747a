/*
 * Defines the logging category that the data code writes to; by default only warnings and worse
 * appear.
 */
#include "data/data_log.h"

Q_LOGGING_CATEGORY(lcData, "pelmora.data", QtWarningMsg)
