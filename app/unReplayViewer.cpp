// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unReplayViewer.h"

#include <algorithm>

using game::TGame;
using game::TMoves;

namespace app {

namespace {

// Events played at once when they are due at once (actions, fast speeds):
// enough to keep up, few enough that the window stays responsive.
constexpr int MostPerTimeout = 200;

} // namespace

// The timers are declared before the game and moves in the class, so they already exist when these
// are built on them.
TReplayViewer::TReplayViewer(QObject *parent)
    : TBoardHost(parent), FGame(std::make_unique<TGame>(*this)),
      FMoves(std::make_unique<TMoves>(*FGame, static_cast<game::TMoveView &>(*this), FFlashTimer))
{
    FPace.setSingleShot(true);
    connect(&FPace, &QTimer::timeout, this, &TReplayViewer::PaceTimer);
}

TReplayViewer::~TReplayViewer()
{
    // The player was built on the game and moves, so it goes before them.
    FPlayer.reset();
    FGame->Shutdown();
}

void TReplayViewer::Open(const game::TReplay &replay)
{
    Close();
    // A fresh game each time: the one before may still be ending a turn.
    FMoves.reset();
    FGame->Shutdown();
    // The timers outlive each game: without this, a new one would start with whatever the last
    // left running or paused.
    for (game::TManualTimer *t : {&FFlashTimer, &FScrollTimer, &FGameTimer, &FDeleteTimer}) {
        t->SetPaused(false);
        t->Stop();
    }
    FGame = std::make_unique<TGame>(*this);
    FMoves = std::make_unique<TMoves>(*FGame, static_cast<game::TMoveView &>(*this), FFlashTimer);
    FPlayer = std::make_unique<game::TReplayPlayer>(replay, *FGame, *FMoves, FFlashTimer);
    emit boardChanged();
    emit stateChanged();
}

// Runs on a scratch viewer without the pace timer, so a shown replay is untouched and nothing
// waits.
std::optional<game::TReplayError> TReplayViewer::Check(const game::TReplay &replay)
{
    TReplayViewer scratch;
    scratch.Open(replay);
    game::TReplayPlayer &player = *scratch.FPlayer;
    if (!player.Run())
        return player.Error();
    if (const std::string differs = player.Mismatch(); !differs.empty())
        return game::TReplayError(0, differs);
    return std::nullopt;
}

void TReplayViewer::Close()
{
    // Stopped first, as a later timeout would reach Schedule, which needs a player.
    FPace.stop();
    FPlayer.reset();
    emit stateChanged();
}

void TReplayViewer::SetPlaying(bool on)
{
    if (on && FPlayer && !Over())
        Schedule();
    else
        FPace.stop();
    emit stateChanged();
}

void TReplayViewer::StepOnce()
{
    FPace.stop();
    PlayOne();
    emit stateChanged();
}

void TReplayViewer::SetSpeed(int times)
{
    // Schedule divides by the speed, so it is at least 1.
    FSpeed = std::max(1, times);
    // A pending wait starts over at the new speed; a held replay stays held.
    if (FPace.isActive())
        Schedule();
    emit stateChanged();
}

bool TReplayViewer::PlayOne()
{
    if (!FPlayer || Over())
        return false;
    FPlayer->Step();
    if (Over())
        emit ended();
    return true;
}

void TReplayViewer::Schedule()
{
    // A gap of 400 at speed 8 waits 50 ms; a gap of 20 at speed 32 rounds down to 0. No wait
    // exceeds a minute.
    const std::int64_t wait = (FPlayer->NextTime() - FPlayer->Time()) / FSpeed;
    FPace.start(static_cast<int>(std::clamp<std::int64_t>(wait, 0, 60000)));
}

void TReplayViewer::PaceTimer()
{
    // Stops before an event with a later time. If the limit ends the loop first, Schedule waits 0
    // and the rest follow at the next timeout.
    for (int n = 0; n < MostPerTimeout && PlayOne(); ++n)
        if (Over() || FPlayer->NextTime() > FPlayer->Time())
            break;
    if (!Over())
        Schedule();
    emit stateChanged();
}

} // namespace app
