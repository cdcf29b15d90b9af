#ifndef CAMERAMODEL_H
#define CAMERAMODEL_H

#include <QSize>
#include <QStringList>
#include <QVector>

// A supported microscope model: how it is recognised, the capture size it
// starts with and the Resolution entries it offers.
struct CameraModel
{
    enum class ExtraSize {
        None,
        // 1280*1024 only when the camera delivers it.
        ProbedSxga,
        // 1280*720 when an HD companion model is plugged in too.
        CompanionHd,
    };

    int vid = 0;
    int pid = 0;
    int deviceType = 0;
    // Invalid: the stored size when it belongs to this model and is at
    // least 1280 wide, else 1280 x 1024.
    QSize captureSize;
    // Object names of the Resolution actions shown.
    QStringList sizeActions;
    ExtraSize extra = ExtraSize::None;
    // Plugged in beside a CompanionHd model, it grants that one 1280*720.
    bool hdCompanion = false;

    // The supported models in the order they are looked for.
    static const QVector<CameraModel> &supported();
    // The Resolution actions shown while no supported model is plugged in.
    static const QStringList &sizeActionsWithoutCamera();
};

#endif
