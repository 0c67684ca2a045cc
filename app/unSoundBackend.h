// SPDX-License-Identifier: GPL-3.0-or-later
// Between TSound and the module that plays the effects (a Qt plugin, loaded at
// run time): the plugin's root object is a TSoundBackend, which makes one
// player for each TSound.
#pragma once

#include "app/unSound.h"

#include <QtPlugin>

#include <memory>

namespace app {

// Plays on the thread that made it, which runs an event loop.
class TSoundPlayer {
public:
    virtual ~TSoundPlayer() = default;
    // wave: 1 .. TSound::RemovalWaves.
    virtual void Play(TSoundEffect effect, int wave) = 0;
    virtual void Stop() = 0;
    // 0 .. 100, as TSound::SetVolume takes it.
    virtual void SetVolume(int volume) = 0;
};

class TSoundBackend {
public:
    virtual ~TSoundBackend() = default;
    // Starts loading every effect.
    virtual std::unique_ptr<TSoundPlayer> NewPlayer() = 0;
};

} // namespace app

#define TRQ_SOUND_BACKEND_IID "org.example.Trilliqube.SoundBackend/1"
Q_DECLARE_INTERFACE(app::TSoundBackend, TRQ_SOUND_BACKEND_IID)
