// SPDX-License-Identifier: GPL-3.0-or-later
// Driving modal windows from a test. A modal window runs its own event loop
// inside exec(); a driver acts on it from inside that loop. It waits for the
// window to appear instead of guessing when it will, and gives up after a
// deadline instead of letting exec() wait for ever.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

namespace trqtest {

// How long a test waits for a condition before it fails: generous, since it
// only ends a run that would otherwise hang. Wait with
// ASSERT_TRUE(QTest::qWaitFor(condition, WaitMs)): QTRY_ macros report their
// failures to Qt's test logger, which GoogleTest never sees.
inline constexpr int WaitMs = 30000;

class TModalDriver {
public:
    using TMatch = std::function<bool(QWidget *)>;
    using TAct = std::function<void(QWidget *)>;

    // Arms the driver: act runs once, on the first modal window that match
    // accepts (any modal window without match), from inside that window's own
    // event loop. When no such window has run its loop by the deadline, the
    // test fails and the modal window open then, if any, is rejected; so is
    // the window acted on when it is still open at the deadline.
    explicit TModalDriver(TAct act, TMatch match = {}, int deadlineMs = WaitMs);
    ~TModalDriver();
    TModalDriver(const TModalDriver &) = delete;
    TModalDriver &operator=(const TModalDriver &) = delete;

    // Whether act has run.
    bool Done() const { return FDone; }

private:
    void Poll();

    TAct FAct;
    TMatch FMatch;
    int FDeadlineMs;
    int FArmedLoopLevel;
    bool FDone = false;
    QPointer<QWidget> FActedOn;
    QElapsedTimer FClock;
    QTimer FTimer;
};

// Matchers for the usual cases.
TModalDriver::TMatch Is(const QWidget *window);
template <class T> TModalDriver::TMatch IsA()
{
    return [](QWidget *w) { return qobject_cast<T *>(w) != nullptr; };
}

// Clicks the window's first visible push button with the mouse.
void ClickFirstButton(QWidget *window);

// Runs action and answers the message box it shows with its button; returns
// the box's text (empty when none appeared by the deadline).
QString MessageOf(const std::function<void()> &action);

} // namespace trqtest
