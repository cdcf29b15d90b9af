#ifndef ENGINETYPES_H
#define ENGINETYPES_H

#include <QMetaType>
#include <QRect>
#include <QString>

// Switches the main window sends to the processing thread. Only dateTimeOn
// has a meaning; the others keep the record's layout of eight one-byte flags.
struct ProcessingFlags
{
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    bool flag4 = false;
    bool flag5 = false;
    bool flag6 = false;
    bool dateTimeOn = false;
    bool flag8 = false;
};

// Processing parameters, copied bit for bit; nothing fills or reads them.
struct ProcessingSettings
{
    int parameters[4] = {};
};

struct TaskData
{
    QRect rect;
    bool flag1 = false;
    bool flag2 = false;
    QString text1;
    QString text2;
};

Q_DECLARE_METATYPE(ProcessingFlags)
Q_DECLARE_METATYPE(ProcessingSettings)
Q_DECLARE_METATYPE(TaskData)

// The Motion-JPEG four-character code the capture thread asks the camera for.
extern int mjpgFourcc;

#endif
