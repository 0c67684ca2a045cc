// SPDX-License-Identifier: GPL-3.0-or-later
// The module that plays the effects: trilliqube-sound.so, a Qt plugin that
// TSound loads when sound is first wanted. The effects are WAV files made by
// tools/make_sounds, built into the module as resources (:/sounds/).
#include "app/unSoundBackend.h"

#include <QAudio>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>

namespace app {

namespace {

// The five single effects, then the removal waves.
constexpr std::size_t Singles = 5;

std::size_t Slot(TSoundEffect effect, int wave)
{
    switch (effect) {
    case TSoundEffect::PickUp:
        return 0;
    case TSoundEffect::Drop:
        return 1;
    case TSoundEffect::LevelUp:
        return 2;
    case TSoundEffect::TimeUp:
        return 3;
    case TSoundEffect::GameOver:
        return 4;
    case TSoundEffect::Removal:
        break;
    }
    return Singles - 1 + static_cast<std::size_t>(wave);
}

QString FileName(std::size_t slot)
{
    static const char *const names[Singles] = {"pickup", "drop", "levelup", "timeup", "gameover"};
    return slot < Singles ? QLatin1String(names[slot]) : QStringLiteral("removal%1").arg(slot - Singles + 1);
}

class TEffectsPlayer : public TSoundPlayer {
public:
    TEffectsPlayer()
    {
        for (std::size_t i = 0; i < FEffects.size(); ++i)
            FEffects[i].setSource(QUrl(QStringLiteral("qrc:/sounds/%1.wav").arg(FileName(i))));
    }

    // Qt Multimedia (6.4) hangs the program at exit when its thread is still
    // loading an effect then: that thread waits for a lock that the exit
    // holds while it waits for the thread. Loaded, the effects end the thread.
    ~TEffectsPlayer() override
    {
        if (!Loading() || !QCoreApplication::instance())
            return;
        QEventLoop loop;
        for (QSoundEffect &e : FEffects)
            QObject::connect(&e, &QSoundEffect::statusChanged, &loop, [&] {
                if (!Loading())
                    loop.quit();
            });
        QTimer::singleShot(LoadWaitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    void Play(TSoundEffect effect, int wave) override { FEffects[Slot(effect, wave)].play(); }

    void Stop() override
    {
        for (QSoundEffect &e : FEffects)
            e.stop();
    }

    void SetVolume(int volume) override
    {
        const double linear =
            QAudio::convertVolume(volume / 100.0, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale);
        for (QSoundEffect &e : FEffects)
            e.setVolume(static_cast<float>(linear));
    }

private:
    static constexpr int LoadWaitMs = 5000; // loading takes some milliseconds

    bool Loading() const
    {
        return std::any_of(FEffects.begin(), FEffects.end(),
                           [](const QSoundEffect &e) { return e.status() == QSoundEffect::Loading; });
    }

    std::array<QSoundEffect, Singles + TSound::RemovalWaves> FEffects;
};

} // namespace

class TSoundModule : public QObject, public TSoundBackend {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TRQ_SOUND_BACKEND_IID)
    Q_INTERFACES(app::TSoundBackend)
public:
    std::unique_ptr<TSoundPlayer> NewPlayer() override { return std::make_unique<TEffectsPlayer>(); }
};

} // namespace app

#include "unSoundModule.moc"
