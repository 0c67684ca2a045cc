// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unGeometryReport.h"

#include <QChildEvent>
#include <QMainWindow>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace app {

namespace {

// Watches the window, its toolbars, their buttons and the scene through one event filter, and
// builds a line of their places after a change. The filter only starts a timer; when that fires,
// Report looks the widgets up afresh, so no list of them has to be kept in step. A line equal to
// the last one sent is not sent again. The object is a child of the window, which deletes it.
class TGeometryReport : public QObject {
public:
    TGeometryReport(QMainWindow &window, std::function<void(const QString &)> sink)
        : QObject(&window), FWindow(window), FSink(std::move(sink))
    {
        // Changes come in bursts (a layout moves every button): one line after each burst.
        FPending.setSingleShot(true);
        FPending.setInterval(0);
        connect(&FPending, &QTimer::timeout, this, &TGeometryReport::Report);
        // The window's own Show and Hide decide whether any part is listed at all, so it is
        // watched like the parts.
        Watch(&window);
        for (QToolBar *bar : window.findChildren<QToolBar *>())
            Watch(bar);
        for (QToolButton *button : window.findChildren<QToolButton *>())
            Watch(button);
        if (QWidget *scene = window.findChild<QWidget *>(QStringLiteral("Scene")))
            Watch(scene);
        FPending.start();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ChildPolished: // a button added later: polished once it is whole
            if (auto *button = qobject_cast<QToolButton *>(static_cast<QChildEvent *>(event)->child()))
                Watch(button);
            [[fallthrough]];
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            FPending.start();
            break;
        default:
            break;
        }
        // False lets the event go on to its widget: the filter only looks.
        return false;
    }

private:
    void Watch(QObject *object) { object->installEventFilter(this); }

    void Report()
    {
        QString line = QStringLiteral("geometry:");
        const qreal ratio = FWindow.devicePixelRatioF();
        const auto add = [&](const QString &name, const QWidget *part, const QRect &rect) {
            // isVisibleTo says whether the part would show if the window did, so the window itself
            // is asked as well.
            if (name.isEmpty() || !part->isVisibleTo(&FWindow) || !FWindow.isVisible())
                return;
            // Qt's coordinates times the ratio are pixels: at 1.5 a button 39 wide is reported as
            // 59 (58.5 rounded).
            const QPointF at = QPointF(part->mapTo(&FWindow, rect.topLeft())) * ratio;
            line += QStringLiteral(" %1 %2 %3 %4 %5")
                        .arg(name)
                        .arg(qRound(at.x()))
                        .arg(qRound(at.y()))
                        .arg(qRound(rect.width() * ratio))
                        .arg(qRound(rect.height() * ratio));
        };
        if (const QWidget *scene = FWindow.findChild<QWidget *>(QStringLiteral("Scene")))
            add(scene->objectName(), scene, scene->rect());
        for (const QToolBar *bar : FWindow.findChildren<QToolBar *>())
            for (const QToolButton *button : bar->findChildren<QToolButton *>()) {
                const QString name = button->defaultAction() ? button->defaultAction()->objectName() : button->objectName();
                QRect rect = button->rect();
                if (button->menu() && button->popupMode() == QToolButton::MenuButtonPopup) {
                    // The arrow beside the button opens the menu; the rest runs the action.
                    const int arrow = button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
                    // A button 50 wide with an arrow of 12 leaves 38 to the action; right() is
                    // then 37, so the arrow starts at 38.
                    rect.setWidth(rect.width() - arrow);
                    add(button->menu()->objectName(), button, QRect(rect.right() + 1, 0, arrow, rect.height()));
                }
                add(name, button, rect);
            }
        // FLast starts empty and a line holds at least its heading, so the first report is sent
        // even while the window is hidden.
        if (line != FLast)
            FSink(FLast = line);
    }

    QMainWindow &FWindow;
    std::function<void(const QString &)> FSink;
    QTimer FPending;
    QString FLast;
};

} // namespace

void ReportGeometry(QMainWindow &window, std::function<void(const QString &line)> sink)
{
    new TGeometryReport(window, std::move(sink));
}

} // namespace app
