#ifndef WHOLEENTRYCOMBOBOX_H
#define WHOLEENTRYCOMBOBOX_H

#include <QComboBox>

// A combo box whose list shows every entry whole. A style that draws the list
// as a menu gives each entry a menu entry's margins, more than the box leaves
// beside its own text, and cuts the longest entries short in the middle.
class WholeEntryComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit WholeEntryComboBox(QWidget *parent = nullptr);

    void showPopup() override;

private:
    int widestMenuEntry() const;
};

#endif
