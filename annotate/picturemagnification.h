#ifndef PICTUREMAGNIFICATION_H
#define PICTUREMAGNIFICATION_H

#include <QString>

#include <optional>

class ScaleCalibration;

// A picture's magnification as the annotation window deals in it: read
// from its file into the scene's calibration, changed by the field, the
// menu or a calibration line, and written back into the file when it was
// changed here, and only then. The window hands it the field's texts.
class PictureMagnification
{
public:
    explicit PictureMagnification(ScaleCalibration *calibration);

    // The picture's own, as its file carries it: nothing changed here yet.
    // An unreadable picture is measured at the standard resolution and
    // takes no value.
    void read(const QString &path, int dotsPerMetre, bool readable, int pictureDpi, int width, int height);
    // The field's text: applied when it is a magnification the picture may
    // take, and a change here unless it is what the picture was read with
    // (asRead) or what the calibration holds already. True when applied.
    bool take(const QString &text, bool asRead);
    // The user begins typing: what holds now comes back if the edit ends on
    // a value that does not work. Once an edit.
    void beginEdit();
    // A value set from elsewhere: whatever the user was typing gives way.
    void dropEdit();
    // The edit ends on the text: one that does not work puts back what held
    // before the edit began.
    void finishEdit(const QString &text);
    // A magnification given to the picture by a command of the window.
    void set(double magnification);

    double magnification() const;
    bool isChangedHere() const { return changedHere; }
    // True when there is nothing to write or the file now carries it. Tried
    // once: after a failure the picture counts as unchanged here.
    bool writeBack();

private:
    ScaleCalibration *calibration;
    QString path;
    bool readable = false;
    bool changedHere = false;
    // The calibration as it stood when the user began typing into the field.
    struct EditStart
    {
        double magnification;
        float pixelsPerMetre;
        bool changedHere;
    };
    std::optional<EditStart> editStart;
};

#endif
