#ifndef UNSAVEDREPORT_H
#define UNSAVEDREPORT_H

#include <QMessageBox>
#include <QString>
#include <QStringList>

// The entries that a save could not write, one line each with why, in a box
// that fits the screen however many there are and however long their paths:
// the first few in the box, and every one whole in its details.
class UnsavedReport : public QMessageBox
{
    Q_OBJECT

public:
    static constexpr int mostShown = 5;

    UnsavedReport(const QString &title, const QStringList &entries, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showEntries();
    // Fewer entries, or the one left cut shorter; false when the box shows
    // as little as it can.
    bool showLess();
    int roomOnScreen() const;

    QStringList entries;
    int shown = 0;
    // The widest an entry is shown; a longer one is cut in the middle, so
    // that it keeps its name and its reason.
    int widest = 0;
};

#endif
