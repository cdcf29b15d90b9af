#ifndef MYTIMER_H
#define MYTIMER_H

#include <QDialog>

#include <memory>

class QCloseEvent;
class QTimer;
class Ui_MyTimer;

// Takes photos or recordings at a set interval from a set start time. It
// takes no pictures itself: whoever opens it connects doCapture() and
// doRecord(bool) to the commands that do.
class MyTimer : public QDialog
{
    Q_OBJECT

public:
    explicit MyTimer(QWidget *parent);
    ~MyTimer() override;

signals:
    void doCapture();
    void doRecord(bool start);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void Start();
    void Stop();
    void timeoutslot();
    void setPhotoRadio(bool checked);

private:
    void startSequence();
    void continueSequence();
    bool takePhoto();
    bool makeRecording();
    void finish();

    std::unique_ptr<Ui_MyTimer> ui;
    QTimer *timer = nullptr;
    int remainingShots = 0;
    // A recording runs between doRecord(true) and doRecord(false).
    bool recording = false;
    // Counts the Stops and closes, so that a capture interrupted by one of
    // them (they can arrive while it processes events) knows to give up.
    unsigned interruptions = 0;
};

#endif
