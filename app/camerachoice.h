#ifndef CAMERACHOICE_H
#define CAMERACHOICE_H

#include <QSize>
#include <QStringList>

struct CameraModel;

// Which supported microscope is plugged in, the size its capture starts at
// and the entries of the Resolution menu it offers. The device list is read
// when the choice is made; sizeActions() reads it again, or opens the camera,
// for the models whose entries depend on what else is plugged in or on what
// the camera delivers.
class CameraChoice
{
public:
    // The stored type and size are the settings' before this lookup: a size
    // kept for the same model is taken up again.
    CameraChoice(int storedDeviceType, const QSize &storedSize);

    // Null when no supported model is plugged in.
    const CameraModel *model() const { return found; }
    // The code stored for the model, 0 when none is plugged in.
    int deviceType() const;
    // -1 when none is plugged in.
    int deviceIndex() const { return index; }
    int vid() const { return foundVid; }
    int pid() const { return foundPid; }
    // Invalid when none is plugged in.
    QSize captureSize() const;
    // Object names of the Resolution actions to show, without a camera too.
    QStringList sizeActions() const;

private:
    int storedType = 0;
    QSize storedSize;
    const CameraModel *found = nullptr;
    int index = -1;
    int foundVid = 0;
    int foundPid = 0;
};

#endif
