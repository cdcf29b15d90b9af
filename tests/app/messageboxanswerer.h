#ifndef MESSAGEBOXANSWERER_H
#define MESSAGEBOXANSWERER_H

#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers every message box that opens while it lives with its default
// button and keeps their texts, in order.
class MessageBoxAnswerer : public QObject
{
    Q_OBJECT

public:
    MessageBoxAnswerer();

    QStringList texts;
    QStringList titles;

private:
    void answer();

    QTimer poll;
};

#endif
