#include "wholeentrycombobox.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStyleOptionMenuItem>

#include <algorithm>

WholeEntryComboBox::WholeEntryComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

// Measured as the list opens, in the font and style the box has by then.
void WholeEntryComboBox::showPopup()
{
    QStyleOptionComboBox box;
    initStyleOption(&box);
    if (style()->styleHint(QStyle::SH_ComboBox_Popup, &box, this))
        view()->setMinimumWidth(widestMenuEntry() + 2 * view()->frameWidth());
    QComboBox::showPopup();
}

// As the style sizes a menu entry of the same text and icon.
int WholeEntryComboBox::widestMenuEntry() const
{
    int widest = 0;
    for (int index = 0; index < count(); ++index) {
        QStyleOptionMenuItem entry;
        entry.initFrom(this);
        entry.menuItemType = QStyleOptionMenuItem::Normal;
        entry.text = itemText(index);
        entry.icon = itemIcon(index);
        entry.maxIconWidth = iconSize().width() + 4;
        const QSize text(fontMetrics().horizontalAdvance(entry.text), fontMetrics().height());
        widest = std::max(widest,
                          style()->sizeFromContents(QStyle::CT_MenuItem, &entry, text, this).width());
    }
    return widest;
}
