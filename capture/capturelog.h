#ifndef CAPTURELOG_H
#define CAPTURELOG_H

#include <QLoggingCategory>

// The engine's own failures, at warning level; the lines the capture and
// processing threads have always written stay uncategorised debug lines.
Q_DECLARE_LOGGING_CATEGORY(captureLog)

#endif
