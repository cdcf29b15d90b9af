#ifndef MODALANSWERER_H
#define MODALANSWERER_H

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

// Answers the popup menus and modal dialogs that the code under test opens,
// from inside their own event loops, one step per widget, in order. A step
// returns false while its widget has not appeared or has not closed.
class ModalAnswerer
{
public:
    using Step = std::function<bool(QWidget *)>;

    explicit ModalAnswerer(std::vector<Step> steps)
        : pending(std::move(steps))
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start();
    }

    bool done() const { return next == pending.size(); }

    template <typename T>
    static Step on(std::function<void(T *)> answer)
    {
        return [answer](QWidget *widget) {
            T *wanted = qobject_cast<T *>(widget);
            if (!wanted || !wanted->isVisible())
                return false;
            answer(wanted);
            // A widget that stayed open is answered again at the next look.
            return !wanted->isVisible();
        };
    }

    // Records the menu's entries and chooses the one with the given text;
    // an empty text closes the menu without a choice.
    static Step chooseInMenu(const QString &text, QStringList *entries = nullptr)
    {
        return on<QMenu>([text, entries](QMenu *menu) {
            if (entries) {
                entries->clear();
                for (QAction *action : menu->actions())
                    entries->append(action->text());
            }
            for (QAction *action : menu->actions()) {
                if (!text.isEmpty() && action->text() == text) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            menu->close();
        });
    }

    // Accepts every message box that opens while the answerer lives and keeps
    // their texts and titles in order. It never counts as done, so it comes
    // last.
    static Step acceptEveryMessageBox(QStringList *texts, QStringList *titles)
    {
        return [texts, titles](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible()) {
                texts->append(box->text());
                titles->append(box->windowTitle());
                box->accept();
            }
            return false;
        };
    }

private:
    void poll()
    {
        if (done()) {
            timer.stop();
            return;
        }
        QWidget *widget = QApplication::activePopupWidget();
        if (!widget)
            widget = QApplication::activeModalWidget();
        if (widget && pending[next](widget))
            ++next;
    }

    std::vector<Step> pending;
    std::size_t next = 0;
    QTimer timer;
};

#endif
