#include "mytimer.h"

#include "ui_mytimer.h"

#include "eventwait.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

MyTimer::MyTimer(QWidget *parent)
    : QDialog(parent, Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui_MyTimer>())
{
    ui->setupUi(this);
    ui->startButton->setCheckable(true);
    ui->dateTimeEdit->setDateTime(QDateTime::currentDateTime());

    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &MyTimer::timeoutslot);

    connect(ui->radioPhoto, &QRadioButton::toggled, this, &MyTimer::setPhotoRadio);
    connect(ui->startButton, &QPushButton::pressed, this, &MyTimer::Start);
    connect(ui->cancelButton, &QPushButton::released, this, &MyTimer::Stop);

    ui->radioPhoto->setChecked(true);
    ui->lcdNumber->setEnabled(false);
    ui->cancelButton->setEnabled(false);
}

MyTimer::~MyTimer() = default;

void MyTimer::setPhotoRadio(bool checked)
{
    ui->spinVideoTime->setEnabled(!checked);
}

void MyTimer::Start()
{
    static const QString lateStart =
        tr("The start time must be later than the current system time!");

    const qint64 seconds = QDateTime::currentDateTime().secsTo(ui->dateTimeEdit->dateTime());
    if (seconds <= 0) {
        QMessageBox::warning(nullptr, tr("Warning"), lateStart, QMessageBox::Yes,
                             QMessageBox::Yes);
        ui->startButton->setChecked(false);
        return;
    }

    ui->startButton->setEnabled(false);
    timer->start(1000);
    ui->dateTimeEdit->setEnabled(false);
    ui->spinInterval->setEnabled(false);
    ui->spinTotalNumber->setEnabled(false);
    ui->spinVideoTime->setEnabled(false);
    ui->radioPhoto->setEnabled(false);
    ui->radioVideo->setEnabled(false);
    ui->cancelButton->setEnabled(true);
}

void MyTimer::Stop()
{
    ++interruptions;
    timer->stop();
    // A recording still running when the sequence is stopped during its wait
    // is ended here, whatever the count says.
    if (recording || (ui->radioVideo->isChecked() && remainingShots != 0)) {
        recording = false;
        emit doRecord(false);
    }
    remainingShots = 0;
    ui->lcdNumber->display(0);

    ui->startButton->setEnabled(true);
    ui->startButton->setChecked(false);
    ui->dateTimeEdit->setEnabled(true);
    ui->spinInterval->setEnabled(true);
    ui->spinTotalNumber->setEnabled(true);
    ui->radioPhoto->setEnabled(true);
    ui->radioVideo->setEnabled(true);
    ui->spinVideoTime->setEnabled(ui->radioVideo->isChecked());
    ui->cancelButton->setEnabled(false);
}

void MyTimer::timeoutslot()
{
    if (remainingShots == 0)
        startSequence();
    else
        continueSequence();
}

void MyTimer::startSequence()
{
    // Once the time has come, also when a busy machine held the window past
    // its second.
    if (QDateTime::currentDateTime().secsTo(ui->dateTimeEdit->dateTime()) > 0)
        return;

    timer->stop();
    const int interval = ui->spinInterval->value();
    remainingShots = ui->spinTotalNumber->value() - 1;

    if (ui->radioPhoto->isChecked()) {
        if (!takePhoto())
            return;
        ui->lcdNumber->display(1);
    } else {
        ui->lcdNumber->display(1);
        if (!makeRecording())
            return;
    }

    if (remainingShots == 0)
        finish();
    else
        timer->start(interval * 1000);
}

void MyTimer::continueSequence()
{
    const int total = ui->spinTotalNumber->value();
    if (ui->radioPhoto->isChecked()) {
        if (!takePhoto())
            return;
        --remainingShots;
        ui->lcdNumber->display(total - remainingShots);
        ui->lcdNumber->repaint();
    } else {
        ui->lcdNumber->display(total - remainingShots + 1);
        if (!makeRecording())
            return;
        --remainingShots;
    }

    if (remainingShots == 0)
        finish();
}

// The receivers of the capture signals may process events, and with them a
// Stop or a close of this dialog; these return false when that happened, and
// the tick then leaves the dialog untouched.
bool MyTimer::takePhoto()
{
    const QPointer<MyTimer> alive(this);
    const unsigned before = interruptions;
    emit doCapture();
    return alive && interruptions == before;
}

bool MyTimer::makeRecording()
{
    const QPointer<MyTimer> alive(this);
    const unsigned before = interruptions;
    const auto interrupted = [this, &alive, before] {
        return !alive || interruptions != before;
    };

    recording = true;
    emit doRecord(true);
    if (interrupted())
        return false;
    sleepMilliseconds(ui->spinVideoTime->value() * 1000, interrupted);
    if (interrupted())
        return false;
    recording = false;
    emit doRecord(false);
    return !interrupted();
}

void MyTimer::finish()
{
    Stop();
    close();
}

void MyTimer::closeEvent(QCloseEvent *event)
{
    ++interruptions;
    timer->stop();
    // Closed during a recording's wait: the recording must not outlive the
    // dialog that would have ended it.
    if (recording) {
        recording = false;
        emit doRecord(false);
    }
    event->accept();
    setParent(nullptr);
    // Deleted later, not here: the tick that closed the dialog, or a tick
    // waiting out a recording, still runs on this object's stack frames.
    deleteLater();
}
