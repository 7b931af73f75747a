/*
 * Holds the one definition behind the category that dgn_log.h declares.
 */
#include "dgn/dgn_log.h"

namespace dgn {
Q_LOGGING_CATEGORY(lcDgn, "pelmora.dgn", QtWarningMsg)
}
