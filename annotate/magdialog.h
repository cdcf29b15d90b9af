#ifndef MAGDIALOG_H
#define MAGDIALOG_H

#include <QDialog>

class QDoubleValidator;
class ScaleCalibration;
class Ui_MagnificationDlg;

// Asks for the real size of the feature under a calibration line and shows
// the magnification at which the line measures exactly that. OK stores the
// magnification and whether it also becomes the capture magnification; it
// is offered only for a size and a result that work.
class MagDialog : public QDialog
{
    Q_OBJECT

public:
    MagDialog(QWidget *parent, ScaleCalibration *cal, double measured, float *newMag,
              bool *useAsSystem);
    ~MagDialog() override;

private slots:
    void doChangeValue(const QString &text);
    void OkClicked();

private:
    void initDialog();
    // The typed size in the validator's own locale; 0 when it is not one.
    double typedSize(const QString &text) const;

    Ui_MagnificationDlg *ui = nullptr;
    ScaleCalibration *cal = nullptr;
    double measured = 0.0;
    float *newMag = nullptr;
    bool *useAsSystem = nullptr;
    QDoubleValidator *validator = nullptr;
};

#endif
