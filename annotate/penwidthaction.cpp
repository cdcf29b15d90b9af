/*
 * Builds a menu entry of a spin box, limited to widths 1 to 8 and fixed 32 pixels wide, followed
 * by a "Line Width" label, and passes the box's value changes on as PenWidthChanged.
 */
#include "penwidthaction.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

constexpr int thinnest = 1;
constexpr int widest = 8;
constexpr int boxWidth = 32;

} // namespace

PenWidthAction::PenWidthAction(int width, QObject *parent)
    : QWidgetAction(parent)
{
    auto *widget = new QWidget;
    auto *layout = new QHBoxLayout(widget);
    auto *label = new QLabel(tr("Line Width"));
    spin = new QSpinBox;
    spin->setRange(thinnest, widest);
    // A width outside 1 to 8 is clamped by the spin box, so 0 shows as 1.
    spin->setValue(width);
    spin->setFixedWidth(boxWidth);
    layout->addWidget(spin);
    layout->addWidget(label);
    setDefaultWidget(widget);
    // Connected once the first value is shown, so setting up reports nothing.
    connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &PenWidthAction::PenWidthChanged);
}
