/*
 * The warning box lists at most mostShown of the unsaved entries, each cut in the middle to the
 * screen's width. It puts every entry whole in its details when there are several or one was cut.
 * Once shown, it drops lines and then narrows the cut until the box and its details fit on the
 * screen.
 */
#include "unsavedreport.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QTextEdit>

#include <algorithm>

UnsavedReport::UnsavedReport(const QString &title, const QStringList &entries, QWidget *parent)
    : QMessageBox(QMessageBox::Warning, title, QString(), QMessageBox::Ok, parent)
    , entries(entries)
    , shown(std::min(int(entries.size()), mostShown))
    , widest(screen()->availableGeometry().width())
{
    showEntries();
    const bool cut = std::any_of(entries.cbegin(), entries.cend(), [this](const QString &entry) {
        return fontMetrics().horizontalAdvance(entry) > widest;
    });
    // A lone entry that fits is already whole in the box, so it needs no details.
    if (entries.size() > 1 || cut)
        setDetailedText(entries.join(QLatin1Char('\n')));
}

void UnsavedReport::showEntries()
{
    QStringList lines;
    for (const QString &entry : entries.mid(0, shown))
        lines.append(fontMetrics().elidedText(entry, Qt::ElideMiddle, widest));
    QString text = QCoreApplication::translate("PhotoView", "These entries could not be saved:\n%1")
                       .arg(lines.join(QLatin1Char('\n')));
    if (shown < entries.size()) {
        text += QLatin1Char('\n')
                + QCoreApplication::translate("PhotoView", "and %1 more; the details list all %2.")
                      .arg(QString::number(entries.size() - shown), QString::number(entries.size()));
    }
    setText(text);
}

void UnsavedReport::showEvent(QShowEvent *event)
{
    // Sized to its text only now; each text set while it shows sizes it again.
    QMessageBox::showEvent(event);
    if (detailedText().isEmpty())
        return;
    // Each step shrinks one thing and sets the text again; seven entries show five, then four,
    // down to one, then the width halves down to twenty average characters.
    while (frameGeometry().height() > roomOnScreen() && showLess())
        showEntries();
}

bool UnsavedReport::showLess()
{
    if (shown > 1) {
        --shown;
        return true;
    }
    const int least = fontMetrics().averageCharWidth() * 20;
    if (widest <= least)
        return false;
    widest = std::max(least, widest / 2);
    return true;
}

// With the details shown too.
int UnsavedReport::roomOnScreen() const
{
    int room = screen()->availableGeometry().height();
    if (const auto *details = findChild<QTextEdit *>())
        room -= details->maximumHeight() + fontMetrics().lineSpacing();
    return room;
}
