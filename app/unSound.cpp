// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unSound.h"
#include "app/unSoundBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QThread>

#include <algorithm>
#include <mutex>

namespace app {

namespace {

// Off by default up to warnings: QT_LOGGING_RULES="trilliqube.sound=true"
// shows what the audio system says.
Q_LOGGING_CATEGORY(SoundLog, "trilliqube.sound", QtCriticalMsg)

const QString ModuleName = QStringLiteral("trilliqube-sound.so");

QtMessageHandler PreviousHandler = nullptr;

// What Qt Multimedia says when there is no sound server or device, or when it
// goes away: once per effect loaded, in the default category, so a category
// rule cannot silence it; it is known by its words. Its thread that loads the
// effects, started when the program ends just after Prepare(), says that it
// has no application any more.
bool FromAudioSystem(const QMessageLogContext &context, const QString &message)
{
    static const QLatin1String starts[] = {
        QLatin1String("PulseAudioService:"),
        QLatin1String("QAudioSink"),
        QLatin1String("QAudioSource"),
        QLatin1String("QPulseAudio"),
        QLatin1String("QSoundEffect"),
        QLatin1String("No audio device detected"),
        QLatin1String("Failed to get server"),
        QLatin1String("Failed to get sink"),
        QLatin1String("Invalid audio data size"),
    };
    if (context.category && QLatin1String(context.category).startsWith(QLatin1String("qt.multimedia")))
        return true;
    if (QThread::currentThread()->objectName().startsWith(QLatin1String("QSampleCache")))
        return true;
    return std::any_of(std::begin(starts), std::end(starts),
                       [&](QLatin1String start) { return message.startsWith(start); });
}

// Called from whatever thread logs, the sound server's included; reads only
// what was set before the module was loaded.
void FilterMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg && FromAudioSystem(context, message) && !SoundLog().isWarningEnabled())
        return;
    PreviousHandler(type, context, message);
}

void InstallMessageFilter()
{
    static std::once_flag once;
    std::call_once(once, [] { PreviousHandler = qInstallMessageHandler(FilterMessage); });
}

} // namespace

TSound::TSound() : TSound(DefaultModulePath()) {}

TSound::TSound(QString modulePath) : FModulePath(std::move(modulePath)) {}

TSound::~TSound() = default;

QString TSound::DefaultModulePath()
{
    const QDir exeFolder(QCoreApplication::applicationDirPath());
    const QString beside = exeFolder.filePath(ModuleName);
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(exeFolder.filePath(QStringLiteral(TRQ_SOUND_FROM_EXE "/") + ModuleName));
}

void TSound::Prepare()
{
    if (FTried)
        return;
    FTried = true;
    InstallMessageFilter();
    // The loader keeps the module loaded for the rest of the run: players
    // made by it may outlive this TSound's loader object.
    QPluginLoader loader(FModulePath);
    auto *backend = qobject_cast<TSoundBackend *>(loader.instance());
    if (!backend) {
        qCWarning(SoundLog) << "no sound module:" << loader.errorString();
        return;
    }
    FPlayer = backend->NewPlayer();
    FPlayer->SetVolume(FVolume);
}

void TSound::Play(TSoundEffect effect, int wave)
{
    if (FMuted || FVolume == 0)
        return;
    Prepare();
    if (FPlayer)
        FPlayer->Play(effect, std::clamp(wave, 1, RemovalWaves));
}

void TSound::SetMuted(bool muted)
{
    FMuted = muted;
    if (FMuted && FPlayer)
        FPlayer->Stop();
}

void TSound::SetVolume(int volume)
{
    FVolume = std::clamp(volume, 0, 100);
    if (FPlayer)
        FPlayer->SetVolume(FVolume);
}

} // namespace app
