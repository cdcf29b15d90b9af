/*
 * Keeps a picture's magnification in step with the scene's ScaleCalibration, which holds the value
 * and its pixels per metre. This class adds only the picture's path, whether it was readable, a
 * changed-here flag and a snapshot taken when typing starts. read resets all of that for each
 * picture. take and set apply values, beginEdit and finishEdit bracket typing, and dropEdit
 * discards the snapshot. writeBack writes pixels per metre and the calibrated state into the file
 * when flagged.
 */
#include "picturemagnification.h"

#include "dotspermetre.h"
#include "pictureresolution.h"
#include "scalecalibration.h"

PictureMagnification::PictureMagnification(ScaleCalibration *calibration)
    : calibration(calibration)
{
}

void PictureMagnification::read(const QString &picture, int dotsPerMetre, bool isReadable, int pictureDpi,
                                int width, int height)
{
    path = picture;
    readable = isReadable;
    changedHere = false;
    editStart.reset();
    // An unreadable picture is measured at standardDpi, not at the resolution the pixmap reports.
    calibration->readPicture(dotsPerMetre, readable ? pictureDpi : standardDpi, width, height);
}

bool PictureMagnification::take(const QString &text, bool asRead)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !isAcceptedMagnification(value) || !readable)
        return false;
    // A value equal to the calibration's current one is not a change, so rewriting the field with
    // the same number leaves nothing to write back.
    if (!asRead && value != calibration->magnification)
        changedHere = true;
    calibration->setMagnification(value);
    return true;
}

void PictureMagnification::beginEdit()
{
    // Only the first call of an edit takes the snapshot; later keystrokes keep it.
    if (!editStart)
        editStart = EditStart{calibration->magnification, calibration->pixelsPerMetre, changedHere};
}

void PictureMagnification::dropEdit()
{
    editStart.reset();
}

void PictureMagnification::finishEdit(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Without a snapshot, as after dropEdit, nothing is restored even for an unworkable text.
    if (editStart && !(ok && isAcceptedMagnification(value))) {
        calibration->magnification = editStart->magnification;
        calibration->pixelsPerMetre = editStart->pixelsPerMetre;
        changedHere = editStart->changedHere;
    }
    editStart.reset();
}

void PictureMagnification::set(double value)
{
    // Unlike take, no check of the value or of readability: writeBack still skips unreadable
    // pictures.
    changedHere = true;
    calibration->setMagnification(value);
}

double PictureMagnification::magnification() const
{
    return calibration->magnification;
}

bool PictureMagnification::writeBack()
{
    if (!changedHere || !readable)
        return true;
    changedHere = false;
    return PictureResolution::write(path, calibration->pixelsPerMetre, isCalibrated(calibration->magnification));
}
