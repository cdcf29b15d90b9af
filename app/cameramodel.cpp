/*
 * Holds the supported microscope models in lookup order and the Resolution entries used without a
 * camera. Both are function-local statics built on first call and returned by reference.
 */
#include "cameramodel.h"

const QVector<CameraModel> &CameraModel::supported()
{
    static const QStringList probed = {"action640_480", "action1280_720"};
    static const QStringList vga = {"action320_240", "action640_480"};
    // Fields in order: vid, pid, device type, start size, actions, extra size, companion flag.
    // Only the last two models grant CompanionHd models their 1280*720 entry.
    static const QVector<CameraModel> models = {
        {0x1908, 0x3256, 8, QSize(640, 480), vga, ExtraSize::CompanionHd, false},
        {0x1908, 0x3283, 8, QSize(640, 480), vga, ExtraSize::CompanionHd, false},
        {0x0C45, 0x6353, 6, QSize(),
         {"action800_600", "action1280_960", "action1600_1200", "action2048_1536"}, ExtraSize::None, false},
        {0x0C45, 0x6366, 1, QSize(),
         {"action1280_1024", "action1920_1080", "action2048_1536", "action2320_1744", "action2592_1944"},
         ExtraSize::None, false},
        {0x0C45, 0x62C0, 2, QSize(), probed, ExtraSize::ProbedSxga, false},
        {0x735F, 0x2205, 4, QSize(), {"action640_480", "action1280_720", "action1920_1080"}, ExtraSize::None,
         false},
        {0x0C45, 0x6368, 5, QSize(), {"action640_480", "action1280_720", "action1280_960"}, ExtraSize::None,
         false},
        {0x0603, 0x8612, 7, QSize(1280, 720), probed, ExtraSize::ProbedSxga, false},
        {0x0605, 0x8614, 7, QSize(1280, 720), probed, ExtraSize::ProbedSxga, true},
        {0x0605, 0x8658, 7, QSize(1280, 720), probed, ExtraSize::ProbedSxga, true},
    };
    return models;
}

const QStringList &CameraModel::sizeActionsWithoutCamera()
{
    static const QStringList actions = {"action640_480", "action1280_720"};
    return actions;
}
