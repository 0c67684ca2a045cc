// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/modal.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>

namespace trqtest {

TModalDriver::TModalDriver(TAct act, TMatch match, int deadlineMs)
    : FAct(std::move(act)), FMatch(std::move(match)), FDeadlineMs(deadlineMs),
      FArmedLoopLevel(QThread::currentThread()->loopLevel())
{
    FClock.start();
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start();
}

TModalDriver::~TModalDriver() = default;

void TModalDriver::Poll()
{
    if (FDone) {
        // An action that left its window open would leave exec() waiting too.
        if (!FActedOn || !FActedOn->isVisible()) {
            FTimer.stop();
        } else if (FClock.elapsed() > FDeadlineMs) {
            FTimer.stop();
            ADD_FAILURE() << FActedOn->metaObject()->className() << " still open " << FDeadlineMs << " ms after the action";
            if (auto *dialog = qobject_cast<QDialog *>(FActedOn.data()))
                dialog->reject();
            else
                FActedOn->close();
        }
        return;
    }
    QWidget *w = QApplication::activeModalWidget();
    // exec() shows its window before it enters its loop, and events may be
    // processed in between; a dialog closed then would leave exec() waiting on
    // a hidden window. Acting only from a deeper loop than the one that armed
    // the driver puts the action inside the window's own loop.
    const bool inItsLoop = QThread::currentThread()->loopLevel() > FArmedLoopLevel;
    if (w && w->isVisible() && inItsLoop && (!FMatch || FMatch(w))) {
        FTimer.stop();
        FDone = true;
        FActedOn = w;
        FAct(w);
        FTimer.start();
        return;
    }
    if (FClock.elapsed() > FDeadlineMs) {
        FTimer.stop();
        ADD_FAILURE() << "no matching modal window within " << FDeadlineMs << " ms";
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
        else if (w)
            w->close();
    }
}

TModalDriver::TMatch Is(const QWidget *window)
{
    return [window](QWidget *w) { return w == window; };
}

void ClickFirstButton(QWidget *window)
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->isVisible()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no button on " << window->metaObject()->className();
    window->close();
}

QString MessageOf(const std::function<void()> &action)
{
    QString text;
    TModalDriver driver(
        [&](QWidget *w) {
            text = static_cast<QMessageBox *>(w)->text();
            ClickFirstButton(w);
        },
        IsA<QMessageBox>());
    action();
    return text;
}

} // namespace trqtest
