// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's replays and statistics: Save replay, the replays kept with
// the high scores, a replay shown with its bar (play, step, speed, stop), and
// the Statistics window with every game counted at its end. What is recorded
// and kept is the board controller's and storage's; this file shows it.
#include "app/fmStatistics.h"
#include "app/unMain.h"

#include "i18n/kvTranslator.h"
#include "storage/unReplayFile.h"
#include "storage/unReplayStore.h"
#include "storage/unSettings.h"
#include "storage/unTopScores.h"
#include "view/unScene.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <exception>

using app::TBoardController;
using app::TReplayViewer;
using view::TScene;

namespace {

// The replay bar's speeds: times the game's own pace.
constexpr int Speeds[] = {1, 2, 4, 8, 32};

QString Located(const QString &path, const game::TReplayError &e)
{
    const QString reason = QString::fromStdString(e.Reason());
    return e.Line() > 0 ? QStringLiteral("%1:%2: %3").arg(path).arg(e.Line()).arg(reason)
                        : QStringLiteral("%1: %2").arg(path, reason);
}

} // namespace

void TfmMain::CreateRecording()
{
    const auto command = [this](const char *name, const char *text, const char *icon, QKeySequence key) {
        auto *a = new QAction(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))),
                              QString::fromLatin1(text), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(QString::fromLatin1(text));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // In the numbered games' menu (app/unGameChoices), not on the toolbar,
        // which has no room left in the smallest window.
        addAction(a);
        return a;
    };
    act_savereplay =
        command("act_savereplay", "Save replay", "savereplay", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    act_savereplay->setEnabled(false);
    act_statistics = command("act_statistics", "Statistics", "statistics", QKeySequence(Qt::Key_F3));
    connect(act_savereplay, &QAction::triggered, this, &TfmMain::act_savereplayExecute);
    connect(act_statistics, &QAction::triggered, this, &TfmMain::act_statisticsExecute);
    // Save replay: the whole game, once it is lost.
    connect(&FBoard, &TBoardController::recordingChanged, this,
            [this] { act_savereplay->setEnabled(FBoard.HasEndedReplay()); });

    // The statistics window and the replay bar are made when first needed:
    // together they cost a tenth of the start-up time.
}

TfmStatistics &TfmMain::Statistics()
{
    if (!FStatistics) {
        // statistics.ini beside settings.ini; without a folder for that, nothing is counted.
        const std::string settings = SettingsPath().toStdString();
        FStatistics = new TfmStatistics(
            translator, settings.empty() ? QString() : QString::fromStdString(storage::StatisticsPath(settings)), this);
        translator->TranslateForm(FStatistics);
    }
    return *FStatistics;
}

void TfmMain::CreateReplayBar()
{
    if (ReplayBar)
        return;
    ReplayBar = new QToolBar(this);
    ReplayBar->setObjectName(QStringLiteral("ReplayBar"));
    ReplayBar->setMovable(false);
    ReplayBar->setFloatable(false);
    ReplayBar->setContextMenuPolicy(Qt::PreventContextMenu);
    ReplayBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(Qt::BottomToolBarArea, ReplayBar);
    const auto button = [this](const char *name, const char *text, QStyle::StandardPixmap icon) {
        auto *a = new QAction(style()->standardIcon(icon), QString::fromLatin1(text), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(QString::fromLatin1(text));
        ReplayBar->addAction(a);
        return a;
    };
    act_replayplay = button("act_replayplay", "Play", QStyle::SP_MediaPlay);
    act_replayplay->setCheckable(true);
    act_replaystep = button("act_replaystep", "Step", QStyle::SP_MediaSeekForward);
    ReplayBar->addSeparator();
    lbReplaySpeed = new QLabel(QStringLiteral("Speed:"), ReplayBar);
    lbReplaySpeed->setObjectName(QStringLiteral("lbReplaySpeed"));
    lbReplaySpeed->setTextFormat(Qt::PlainText);
    ReplayBar->addWidget(lbReplaySpeed);
    cbReplaySpeed = new QComboBox(ReplayBar);
    cbReplaySpeed->setObjectName(QStringLiteral("cbReplaySpeed"));
    for (const int times : Speeds)
        cbReplaySpeed->addItem(QStringLiteral("%1×").arg(times), times);
    ReplayBar->addWidget(cbReplaySpeed);
    ReplayBar->addSeparator();
    lbReplay = new QLabel(ReplayBar);
    lbReplay->setObjectName(QStringLiteral("lbReplay"));
    lbReplay->setTextFormat(Qt::PlainText);
    ReplayBar->addWidget(lbReplay);
    auto *gap = new QWidget(ReplayBar);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ReplayBar->addWidget(gap);
    act_replaystop = button("act_replaystop", "Stop", QStyle::SP_MediaStop);
    ReplayBar->hide();
    // Made after the language was set: its texts now, later switches as for the rest.
    for (QObject *part : std::initializer_list<QObject *>{act_replayplay, act_replaystep, act_replaystop, lbReplaySpeed})
        translator->TranslateComponent(part);
    ChainFocus();

    connect(act_replayplay, &QAction::triggered, this, [this](bool on) { FViewer.SetPlaying(on); });
    connect(act_replaystep, &QAction::triggered, this, [this] { FViewer.StepOnce(); });
    connect(cbReplaySpeed, &QComboBox::currentIndexChanged, this,
            [this](int index) { FViewer.SetSpeed(cbReplaySpeed->itemData(index).toInt()); });
    connect(act_replaystop, &QAction::triggered, this, &TfmMain::LeaveReplay);
    connect(&FViewer, &TReplayViewer::stateChanged, this, &TfmMain::ShowReplayState);
    connect(&FViewer, &TReplayViewer::scoreChanged, this,
            [this](int score) { lbDigiScore->setText(QString::number(score)); });
    connect(&FViewer, &TReplayViewer::progressChanged, progress, &QProgressBar::setValue);
    connect(&FViewer, &TReplayViewer::levelChanged, this, &TfmMain::ShowLevel);
}

// --- statistics ------------------------------------------------------------------

bool TfmMain::RecordStatistics(bool finished)
{
    return RecordStatistics(FBoard.Record(finished));
}

bool TfmMain::RecordStatistics(const storage::TGameRecord &game)
{
    if (SettingsPath().isEmpty())
        return true;
    return Statistics().RecordGame(game);
}

void TfmMain::GiveUpGame()
{
    // A game given up before its first turn ended is no game played.
    if (FBoard.Game().Running() && FBoard.Game().Turns > 0)
        RecordStatistics(false);
}

void TfmMain::act_statisticsExecute()
{
    Statistics().exec();
}

// --- saving and keeping replays --------------------------------------------------

QString TfmMain::ReplayFilter() const
{
    // Only the name comes from the language file: the pattern is the program's.
    QString name = MainText("ReplayFilter", "replay");
    name.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char(';'));
    name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return name + QStringLiteral(" (*.replay)");
}

QStringList TfmMain::OpenFilters() const { return {SaveGameFilter(), ReplayFilter()}; }

bool TfmMain::SaveReplayTo(const QString &path)
{
    if (!FBoard.HasEndedReplay())
        return false;
    storage::SaveReplayFile(path.toStdString(), FBoard.Recorder().Replay());
    return true;
}

void TfmMain::act_savereplayExecute()
{
    if (!FBoard.HasEndedReplay())
        return;
    if (!ReplayDialog) {
        ReplayDialog = new QFileDialog(this);
        ReplayDialog->setObjectName(QStringLiteral("ReplayDialog"));
        ReplayDialog->setNameFilter(ReplayFilter());
        ReplayDialog->setDefaultSuffix(QStringLiteral("replay"));
        ReplayDialog->setAcceptMode(QFileDialog::AcceptSave);
    }
    ReplayDialog->setDirectory(FPaths.DialogFolder);
    if (ReplayDialog->exec() != QDialog::Accepted || ReplayDialog->selectedFiles().isEmpty())
        return;
    SaveReplayTo(ReplayDialog->selectedFiles().constFirst());
}

void TfmMain::KeepReplayWithEntry()
{
    if (!FTopScores || FTopScores->EnteredPlace < 0 || !FBoard.HasEndedReplay() || SettingsPath().isEmpty())
        return;
    try {
        FTopScores->Shown()[static_cast<std::size_t>(FTopScores->EnteredPlace)].replay = storage::KeepReplay(
            SettingsPath().toStdString(), FBoard.Recorder().Replay(), QDateTime::currentSecsSinceEpoch());
    } catch (const std::exception &) {
        // The entry stays, without its replay.
    }
}

void TfmMain::PruneKeptReplays()
{
    // The table as stored, merged with what another copy of the game stored:
    // a replay that one of its entries names stays.
    const std::string settings = SettingsPath().toStdString();
    const storage::TSettings stored = storage::ReadSettings(settings);
    storage::PruneReplays(settings, stored.Top, stored.TopRelaxed);
}

void TfmMain::WatchKeptReplay()
{
    if (!FTopScores || FTopScores->WatchPlace < 0 || FTopScores->WatchPlace >= storage::TopCount)
        return;
    const std::string name = FTopScores->Shown()[static_cast<std::size_t>(FTopScores->WatchPlace)].replay;
    FTopScores->WatchPlace = -1;
    const std::string path = storage::KeptReplayPath(SettingsPath().toStdString(), name);
    if (path.empty()) // a name settings.ini was given by hand: never opened
        ShowMessage(MainText("msgReplayBad", "This file is no replay that the game can play.") + QLatin1Char('\n') +
                    QString::fromStdString(name));
    else
        OpenReplayFrom(QString::fromStdString(path));
}

// --- showing a replay --------------------------------------------------------------

bool TfmMain::ReplayShown() const { return ReplayScene != nullptr; }

bool TfmMain::OpenReplayFrom(const QString &path)
{
    const QString refused = MainText("msgReplayBad", "This file is no replay that the game can play.");
    game::TReplay replay;
    try {
        replay = storage::LoadReplayFile(path.toStdString());
    } catch (const game::TReplayError &e) {
        ShowMessage(refused + QLatin1Char('\n') + Located(path, e));
        return false;
    } catch (const std::exception &e) {
        ShowMessage(refused + QLatin1Char('\n') + QString::fromUtf8(e.what()));
        return false;
    }
    // Played through before it is shown: one that stops half-way, or ends
    // elsewhere than it says, is refused whole.
    if (const auto fault = TReplayViewer::Check(replay)) {
        ShowMessage(refused + QLatin1Char('\n') + Located(path, *fault));
        return false;
    }

    if (!ReplayShown()) {
        FHeldForReplay = !FBoard.Paused();
        FBoard.SetPaused(true); // the player's game waits, untouched
    }
    // The scene of a replay before draws a game that Open replaces.
    delete ReplayScene;
    FViewer.Open(replay);
    ReplayScene = new TScene(FViewer.Game(), FViewer.Moves(), Scene->parentWidget());
    ReplayScene->setObjectName(QStringLiteral("ReplayScene"));
    ReplayScene->SetSymbols(act_symbols->isChecked());
    ReplayScene->SetGrowFrom(
        QSize(minimumWidth() - Panel1->sizeHint().width(), minimumHeight() - ToolBar1->sizeHint().height()));
    ReplayScene->setFocusPolicy(Qt::StrongFocus);
    // Only what the game shows: no click, key or pointer reaches the replayed game.
    FViewer.DrawOn(*ReplayScene);
    static_cast<QHBoxLayout *>(Scene->parentWidget()->layout())->insertWidget(0, ReplayScene, 1);
    ReplayScene->ShowBoard(); // the board Open set up, before the scene was there
    Scene->hide();
    ReplayScene->show();
    // How to start or move is no help while watching.
    lbStartHint->hide();
    lbHint->hide();
    ReplayScene->setFocus();
    CreateReplayBar();
    ReplayBar->show();
    act_pause->setEnabled(false);
    ShowPanel(FViewer.Game());
    FViewer.SetSpeed(cbReplaySpeed->currentData().toInt());
    FViewer.SetPlaying(true);
    return true;
}

void TfmMain::LeaveReplay()
{
    if (!ReplayShown())
        return;
    FViewer.Close();
    delete ReplayScene;
    ReplayScene = nullptr;
    if (ReplayBar)
        ReplayBar->hide();
    Scene->show();
    Scene->setFocus();
    act_pause->setEnabled(true);
    ShowPanel(FBoard.Game());
    ShowHints();
    if (FHeldForReplay)
        FBoard.SetPaused(false);
    FHeldForReplay = false;
}

void TfmMain::ShowPanel(const game::TGame &game)
{
    lbDigiScore->setText(QString::number(game.Score));
    progress->setValue(game.Progress());
    ShowLevel();
}

void TfmMain::ShowReplayState()
{
    const game::TReplayPlayer *player = FViewer.Player();
    if (!player || !ReplayBar)
        return;
    const QLocale locale;
    lbReplay->setText(QStringLiteral("%1 / %2").arg(locale.toString(qulonglong(player->Played())),
                                                    locale.toString(qulonglong(player->Total()))));
    act_replayplay->setChecked(FViewer.Playing());
    act_replayplay->setEnabled(!FViewer.Over());
    act_replaystep->setEnabled(!FViewer.Over());
}
