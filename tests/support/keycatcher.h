#ifndef KEYCATCHER_H
#define KEYCATCHER_H

#include <QKeyEvent>
#include <QList>
#include <QWidget>

// A parent widget that keeps the keys its children let travel on.
class KeyCatcher : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

#endif
