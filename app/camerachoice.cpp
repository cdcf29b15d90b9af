#include "camerachoice.h"

#include "cameramodel.h"
#include "devicefinder.h"

#include <algorithm>

namespace {

// For the models that start at a stored size: the size when none of theirs
// is stored, and how wide a stored one must be to be taken up again.
const QSize defaultCaptureSize(1280, 1024);
constexpr int narrowestStoredWidth = 1280;

bool isHdCompanionPlugged()
{
    const QVector<CameraModel> &models = CameraModel::supported();
    return std::any_of(models.begin(), models.end(), [](const CameraModel &model) {
        return model.hdCompanion && isCameraPresent(model.vid, model.pid);
    });
}

// A probe that fails on the way counts as the size refused: the entry is
// then not offered, and the camera still starts.
bool deliversSize(int index, const QSize &size)
{
    try {
        return probeCameraSize(index, size.width(), size.height());
    } catch (...) {
        return false;
    }
}

} // namespace

CameraChoice::CameraChoice(int storedDeviceType, const QSize &storedSize)
    : storedType(storedDeviceType)
    , storedSize(storedSize)
{
    for (const CameraModel &model : CameraModel::supported()) {
        if (findCameraByVidPid(model.vid, model.pid, &index, &foundVid, &foundPid)) {
            found = &model;
            return;
        }
    }
    index = -1;
}

int CameraChoice::deviceType() const
{
    return found ? found->deviceType : 0;
}

QSize CameraChoice::captureSize() const
{
    if (!found)
        return QSize();
    if (found->captureSize.isValid())
        return found->captureSize;
    return storedType == found->deviceType && storedSize.width() >= narrowestStoredWidth ? storedSize
                                                                                       : defaultCaptureSize;
}

QStringList CameraChoice::sizeActions() const
{
    if (!found)
        return CameraModel::sizeActionsWithoutCamera();
    QStringList actions = found->sizeActions;
    switch (found->extra) {
    case CameraModel::ExtraSize::None:
        break;
    case CameraModel::ExtraSize::CompanionHd:
        if (isHdCompanionPlugged())
            actions.append(QStringLiteral("action1280_720"));
        break;
    case CameraModel::ExtraSize::ProbedSxga:
        if (deliversSize(index, QSize(1280, 1024)))
            actions.append(QStringLiteral("action1280_1024"));
        break;
    }
    return actions;
}
