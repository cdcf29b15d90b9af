/*
 * A dialog that turns the typed real length of a measured calibration line into a new
 * magnification. Each edit recomputes the value from the calibration and shows it with two
 * decimals. OK is enabled only for an accepted value. On OK the value and the checkbox state are
 * written through the pointers the dialog was given.
 */
#include "magdialog.h"

#include "drawingstyle.h"
#include "magnification.h"
#include "measureunit.h"
#include "scalecalibration.h"
#include "ui_magdialog.h"

#include <QDoubleValidator>

namespace {

constexpr double smallestSize = 0.1;
constexpr double largestSize = 3000.0;
constexpr int decimals = 2;

} // namespace

MagDialog::MagDialog(QWidget *parent, ScaleCalibration *cal, double measured, float *newMag,
                     bool *useAsSystem)
    : QDialog(parent)
    , ui(new Ui_MagnificationDlg)
    , cal(cal)
    , measured(measured)
    , newMag(newMag)
    , useAsSystem(useAsSystem)
{
    ui->setupUi(this);
    initDialog();
}

MagDialog::~MagDialog()
{
    // ui is a plain pointer made with new in the constructor, so it is freed here.
    delete ui;
}

void MagDialog::initDialog()
{
    // Without a measurement style the unit shown falls back to millimetres.
    const int unit = cal->measureStyle ? cal->measureStyle->unit : UnitMillimetre;
    ui->UnitLabel->setText(tr("Unit:") + QLatin1Char('(') + unitName(unit) + QLatin1Char(')'));

    const float current = float(cal->magnification);
    // An uncalibrated magnification shows as None instead of a number.
    ui->MagEdit->setText(isCalibrated(current) ? QString::number(current, 'f', decimals) : tr("None"));

    validator = new QDoubleValidator(smallestSize, largestSize, decimals, this);
    validator->setNotation(QDoubleValidator::StandardNotation);
    ui->AdjustEdit->setValidator(validator);
    // Nothing typed yet: nothing to confirm.
    ui->okButton->setEnabled(false);

    connect(ui->AdjustEdit, &QLineEdit::textChanged, this, &MagDialog::doChangeValue);
    connect(ui->okButton, &QPushButton::clicked, this, &MagDialog::OkClicked);
}

double MagDialog::typedSize(const QString &text) const
{
    QString typed = text;
    int position = 0;
    // Text the validator does not fully accept counts as size 0. That includes empty text, values
    // outside 0.1 to 3000, and more than two decimals.
    if (validator->validate(typed, position) != QValidator::Acceptable)
        return 0.0;
    // The validator's locale, so a decimal comma where it is one reads as one.
    bool ok = false;
    const double size = validator->locale().toDouble(text, &ok);
    return ok ? size : 0.0;
}

void MagDialog::doChangeValue(const QString &text)
{
    // The measured length and the typed real length together give the magnification; a size of 0
    // from rejected text goes in unchanged.
    const double adjusted = cal->magnificationForLength(measured, typedSize(text));
    const QString shown = QString::number(adjusted, 'f', decimals);
    // What OK would store is what is shown.
    const double stored = shown.toDouble();
    ui->MagEdit->setText(isCalibrated(stored) ? shown : tr("None"));
    ui->okButton->setEnabled(isAcceptedMagnification(stored));
}

void MagDialog::OkClicked()
{
    // OK stores nothing unless the last edit enabled it.
    if (!ui->okButton->isEnabled())
        return;
    *newMag = ui->MagEdit->text().toFloat();
    *useAsSystem = ui->useMag->isChecked();
    // Both values are written before accept, so they are set by the time the dialog's exec
    // returns.
    accept();
}
