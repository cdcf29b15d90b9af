/*
 * Defines captureLog under the name that logging rules filter it by.
 */
#include "capturelog.h"

Q_LOGGING_CATEGORY(captureLog, "vevovad.capture")
