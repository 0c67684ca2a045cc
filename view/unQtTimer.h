// SPDX-License-Identifier: GPL-3.0-or-later
// The game's timer on a QTimer: TTimer keeps the semantics (no restart on a
// repeated enable or the same interval), the QTimer only counts.
#pragma once

#include "game/unTimer.h"

#include <QTimer>

namespace view {

class TQtTimer : public game::TTimer {
public:
    explicit TQtTimer(int interval);

protected:
    void Arm(int first, int interval) override;
    int Remaining() const override;
    void Disarm() override;

private:
    QTimer FTimer;
    int FInterval = 0;
};

} // namespace view
