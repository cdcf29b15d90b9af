/*
 * Defines the logging category the header declares for the program's own lines.
 */
#include "applog.h"

Q_LOGGING_CATEGORY(appLog, "vevovad.app")
