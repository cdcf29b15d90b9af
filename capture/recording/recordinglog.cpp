/*
 * Defines the logging category that recording failures are reported under.
 */
#include "recordinglog.h"

Q_LOGGING_CATEGORY(recordingLog, "vevovad.recording")
