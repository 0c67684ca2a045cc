// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sound effects. TSound itself needs only Qt Core: the effects are
// played by a module (trilliqube-sound.so, built on Qt Multimedia) that is
// loaded on the first effect or on Prepare(), so neither the module nor the
// Multimedia and sound-server libraries it pulls in slow the start.
// Without a sound server, or without the module, every call still returns at
// once and the game plays silently; the audio system's complaints about it
// are kept off the console (log category "trilliqube.sound" lets them through).
#pragma once

#include <QString>

#include <memory>

namespace app {

enum class TSoundEffect { PickUp, Drop, Removal, LevelUp, TimeUp, GameOver };

class TSoundPlayer;

class TSound {
public:
    // The module beside the program, else the installed one.
    TSound();
    // The module in that file (a test's build, or a file that is none).
    explicit TSound(QString modulePath);
    // Right after Prepare(), while the effects still load, it waits for them
    // (some milliseconds; events other than input are handled meanwhile):
    // Qt Multimedia would hang the program's exit otherwise.
    ~TSound();
    TSound(const TSound &) = delete;
    TSound &operator=(const TSound &) = delete;

    // Loads the module and the effects, once; later calls do nothing. Call
    // it soon after the window's first frame, so that the first effect does
    // not wait for the loading. Play() calls it too.
    void Prepare();
    // Whether Prepare() found a working module.
    bool Available() const { return FPlayer != nullptr; }

    // Plays an effect, overlapping any other; the same effect again restarts
    // it. wave is the wave of a chain of removals (1, 2, ...): the higher the
    // wave, the higher the pitch, up to RemovalWaves; other effects ignore it.
    // Muted, or at volume 0, it does nothing and loads nothing.
    void Play(TSoundEffect effect, int wave = 1);

    // Muting stops the effects playing. Neither setting is stored here: the
    // caller keeps them (settings.ini) and sets them at start.
    void SetMuted(bool muted);
    bool Muted() const { return FMuted; }
    // 0 (silent) to 100 (the files' own level), as a volume slider reads:
    // Qt's logarithmic scale, so 50 sounds about half as loud. Clamped.
    void SetVolume(int volume);
    int Volume() const { return FVolume; }

    // The module file that TSound() loads.
    static QString DefaultModulePath();

    // Removal effects of rising pitch: waves above this play the highest.
    static constexpr int RemovalWaves = 6;

private:
    QString FModulePath;
    bool FTried = false;
    bool FMuted = false;
    int FVolume = 100;
    std::unique_ptr<TSoundPlayer> FPlayer;
};

} // namespace app
