#ifndef APPLOG_H
#define APPLOG_H

#include <QLoggingCategory>

// The program's own lines about its windows and its process, apart from the
// engine's and from the debug lines that are the system's own texts.
Q_DECLARE_LOGGING_CATEGORY(appLog)

#endif
