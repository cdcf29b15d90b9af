/*
 * Builds a menu entry holding a combo box of five pen styles, each with an icon and a translatable
 * name, and passes the combo's index changes on as PenStyleChanged. The order of the entries table
 * fixes which index stands for which style, so adding or reordering rows shifts that mapping.
 */
#include "penstyleaction.h"

#include "wholeentrycombobox.h"

#include <QHBoxLayout>
#include <QIcon>

namespace {

struct PenStyleEntry
{
    const char *icon;
    const char *text;
};

// Icon paths are resources, and the texts are only marked for translation here under the
// PenStyleAction context.
const PenStyleEntry entries[] = {
    {":/images/solid_style_pen.png", QT_TRANSLATE_NOOP("PenStyleAction", "Solid line")},
    {":/images/dash_style_pen.png", QT_TRANSLATE_NOOP("PenStyleAction", "Dash line")},
    {":/images/dot_style_pen.png", QT_TRANSLATE_NOOP("PenStyleAction", "Dot line")},
    {":/images/dash_dot_style_pen.png", QT_TRANSLATE_NOOP("PenStyleAction", "Dash dot line")},
    {":/images/dash_dot_dot_style_pen.png", QT_TRANSLATE_NOOP("PenStyleAction", "Dash dot dot line")},
};

} // namespace

PenStyleAction::PenStyleAction(QObject *parent)
    : QWidgetAction(parent)
{
    auto *widget = new QWidget;
    auto *layout = new QHBoxLayout(widget);
    combo = new WholeEntryComboBox;
    for (const PenStyleEntry &entry : entries)
        combo->addItem(QIcon(QString::fromLatin1(entry.icon)), tr(entry.text));
    combo->setCurrentIndex(0);
    // Connected once the first entry is shown, so setting up reports nothing.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PenStyleAction::PenStyleChanged);
    layout->addWidget(combo);
    setDefaultWidget(widget);
}
