#ifndef RECORDINGLOG_H
#define RECORDINGLOG_H

#include <QLoggingCategory>

// Why a recording's file could not be written, moved or finished, at
// warning level.
Q_DECLARE_LOGGING_CATEGORY(recordingLog)

#endif
