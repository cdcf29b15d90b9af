/*
 * Opens MagDialog for a calibration whose 100-pixel line is measured in a given unit and
 * magnification. It checks the dialog's form, the value it shows on opening, how typed sizes turn
 * into an adjusted magnification that OK may or may not store, and that closing stores nothing.
 * DialogRig owns the style, the calibration and the two variables the dialog writes its result
 * into, and looks up widgets by object name. Some rows change the default locale, so cleanup puts
 * it back to C.
 */
#include "drawingstyle.h"
#include "magdialog.h"
#include "scalecalibration.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The dialog on a picture whose 100-pixel calibration line measured what it
// measures now, in the style's unit.
class DialogRig
{
public:
    // The unit is set before the length is read, so measured is in that unit. The dialog gets
    // pointers to newMag and useAsSystem and writes its result there.
    DialogRig(int unit, double magnification)
    {
        style.unit = unit;
        calibration.setMagnification(magnification);
        measured = calibration.lengthInUnit(100);
        dialog = std::make_unique<MagDialog>(nullptr, &calibration, measured, &newMag, &useAsSystem);
    }

    QLineEdit *edit(const char *name) const { return dialog->findChild<QLineEdit *>(name); }
    QPushButton *ok() const { return dialog->findChild<QPushButton *>("okButton"); }
    QString shown() const { return edit("MagEdit")->text(); }
    void type(const QString &text) const
    {
        edit("AdjustEdit")->clear();
        QTest::keyClicks(edit("AdjustEdit"), text);
    }

    DrawingStyle style;
    // Declared after style, so style is constructed before calibration is given its address.
    ScaleCalibration calibration{&style};
    double measured = 0.0;
    // -1 marks that the dialog stored nothing.
    float newMag = -1.0f;
    bool useAsSystem = false;
    // Declared last, so it is destroyed first, before the calibration and outputs it points to.
    std::unique_ptr<MagDialog> dialog;
};

class TestMagDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void form();
    void opening_data();
    void opening();
    void typing_data();
    void typing();
    void okStoresWhatIsShown_data();
    void okStoresWhatIsShown();
    void closingStoresNothing();
};

void TestMagDialog::cleanup()
{
    // typing sets a default locale for its row; C is restored after every test.
    QLocale::setDefault(QLocale::c());
}

void TestMagDialog::form()
{
    DialogRig rig(UnitMillimetre, 0.99);
    MagDialog *dialog = rig.dialog.get();
    QCOMPARE(dialog->objectName(), QString("MagnificationDlg"));
    QCOMPARE(dialog->windowTitle(), QString("Adjust magnification"));
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->size(), QSize(400, 175));
    QCOMPARE(dialog->font().family(), QString("Arial"));
    QCOMPARE(dialog->findChild<QLabel *>("label")->text(), QString("Actual dimension:"));
    QCOMPARE(dialog->findChild<QLabel *>("label_2")->text(), QString("Adjusted magnification:"));
    QVERIFY(rig.edit("MagEdit")->isReadOnly());
    QCheckBox *useMag = dialog->findChild<QCheckBox *>("useMag");
    QCOMPARE(useMag->text(), QString("Use adjusted mag. as measure mag."));
    QVERIFY(useMag->isChecked());
    QCOMPARE(rig.ok()->text(), QString("OK"));
    // Nothing typed, nothing to confirm.
    QVERIFY(!rig.ok()->isEnabled());
}

void TestMagDialog::opening_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("magnification");
    QTest::addColumn<QString>("unitLine");
    QTest::addColumn<QString>("shown");
    // Magnifications 0 and 0.99 both show None. A real magnification shows two decimals, so 50.006
    // rounds to 50.01.
    QTest::newRow("mm, none") << int(UnitMillimetre) << 0.0 << "Unit:(mm)" << "None";
    QTest::newRow("reset") << int(UnitCentimetre) << 0.99 << "Unit:(cm)" << "None";
    QTest::newRow("inch at 50") << int(UnitInch) << 50.0 << "Unit:(inch)" << "50.00";
    QTest::newRow("pixel at 50.006") << int(UnitPixel) << 50.006 << "Unit:(pixel)" << "50.01";
}

void TestMagDialog::opening()
{
    QFETCH(int, unit);
    QFETCH(double, magnification);
    QFETCH(QString, unitLine);
    QFETCH(QString, shown);
    DialogRig rig(unit, magnification);
    QCOMPARE(rig.dialog->findChild<QLabel *>("UnitLabel")->text(), unitLine);
    QCOMPARE(rig.shown(), shown);
}

void TestMagDialog::typing_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("magnification");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("offered");
    // A typed size is the real length of the line, and the adjusted magnification follows from it.
    // It is offered only within limits: 1724.14 is taken and 2000.00 is not, so the upper limit
    // lies between them. Zero, 0.05 mm, non-numbers and sizes longer than the line allows all show
    // None.
    QTest::newRow("no magnification") << "C" << int(UnitMillimetre) << 0.99 << "0.1" << "264.58" << true;
    QTest::newRow("at 50") << "C" << int(UnitMillimetre) << 50.0 << "0.1" << "264.58" << true;
    QTest::newRow("cm") << "C" << int(UnitCentimetre) << 50.0 << "0.1" << "26.46" << true;
    QTest::newRow("inch") << "C" << int(UnitInch) << 0.99 << "0.1" << "10.42" << true;
    QTest::newRow("pixel") << "C" << int(UnitPixel) << 50.0 << "10" << "500.00" << true;
    QTest::newRow("larger than the line gives") << "C" << int(UnitMillimetre) << 0.99 << "30" << "None"
                                                << false;
    QTest::newRow("just below the largest") << "C" << int(UnitPixel) << 50.0 << "2.9" << "1724.14" << true;
    QTest::newRow("more than a photo carries") << "C" << int(UnitPixel) << 50.0 << "2.5" << "2000.00" << false;
    QTest::newRow("beyond the largest") << "C" << int(UnitPixel) << 50.0 << "0.1" << "50000.00" << false;
    QTest::newRow("zero") << "C" << int(UnitMillimetre) << 0.99 << "0" << "None" << false;
    QTest::newRow("below the smallest") << "C" << int(UnitMillimetre) << 0.99 << "0.05" << "None" << false;
    QTest::newRow("inf") << "C" << int(UnitMillimetre) << 0.99 << "inf" << "None" << false;
    QTest::newRow("nan") << "C" << int(UnitMillimetre) << 0.99 << "nan" << "None" << false;
    QTest::newRow("letters") << "C" << int(UnitMillimetre) << 0.99 << "abc" << "None" << false;
    // Input follows the default locale: under de_DE a comma is the decimal sign and a point is
    // refused, yet the shown value still uses a point.
    QTest::newRow("decimal comma") << "de_DE" << int(UnitMillimetre) << 0.99 << "0,1" << "264.58" << true;
    QTest::newRow("point under a comma locale") << "de_DE" << int(UnitMillimetre) << 0.99 << "0.1"
                                                << "None" << false;
}

void TestMagDialog::typing()
{
    QFETCH(QString, locale);
    QFETCH(int, unit);
    QFETCH(double, magnification);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, offered);
    QLocale::setDefault(QLocale(locale));
    DialogRig rig(unit, magnification);
    rig.dialog->show();
    rig.type(typed);
    QCOMPARE(rig.shown(), shown);
    QCOMPARE(rig.ok()->isEnabled(), offered);
    // A refused size leaves nothing that OK or Return could store.
    QTest::keyClick(rig.edit("AdjustEdit"), Qt::Key_Return);
    QCOMPARE(rig.dialog->result(), offered ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // On acceptance, newMag is the shown value as a float; otherwise it keeps -1.
    QCOMPARE(rig.newMag, offered ? shown.toFloat() : -1.0f);
}

void TestMagDialog::okStoresWhatIsShown_data()
{
    QTest::addColumn<bool>("useMag");
    QTest::newRow("as capture magnification too") << true;
    QTest::newRow("for the picture only") << false;
}

void TestMagDialog::okStoresWhatIsShown()
{
    QFETCH(bool, useMag);
    DialogRig rig(UnitMillimetre, 0.99);
    // The check box decides useAsSystem, and form shows it is checked by default.
    rig.dialog->findChild<QCheckBox *>("useMag")->setChecked(useMag);
    rig.type("0.1");
    QTest::mouseClick(rig.ok(), Qt::LeftButton);
    QCOMPARE(rig.dialog->result(), int(QDialog::Accepted));
    // 0.1 mm at magnification 0.99 gives 264.58, as in the typing rows.
    QCOMPARE(rig.newMag, 264.58f);
    QCOMPARE(rig.useAsSystem, useMag);
}

void TestMagDialog::closingStoresNothing()
{
    DialogRig rig(UnitMillimetre, 0.99);
    rig.dialog->show();
    rig.type("0.1");
    // Escape rejects the dialog even with a valid value typed, so neither output changes.
    QTest::keyClick(rig.dialog.get(), Qt::Key_Escape);
    QCOMPARE(rig.dialog->result(), int(QDialog::Rejected));
    QCOMPARE(rig.newMag, -1.0f);
    QVERIFY(!rig.useAsSystem);
}

QTEST_MAIN(TestMagDialog)
#include "tst_magdialog.moc"
