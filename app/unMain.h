// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: toolbar, 3-D view, side panel and the commands. The game,
// the player's move and the turn's timers belong to the board's controller
// (app/unBoardController), which the window makes and whose signals it shows.
#pragma once

#include "app/unBoardController.h"
#include "app/unQtLanguage.h"
#include "app/unSound.h"
#include "app/unReplayViewer.h"
#include "game/unAlgo.h"
#include "storage/unPaths.h"

#include <QHash>
#include <QKeySequence>
#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QSlider;
class QToolBar;
class QToolButton;
class QWidget;
class TfmEdName;
class TfmSplash;
class TfmStatistics;
class TfmTopScores;
namespace kv {
class TkvTranslator;
}
namespace storage {
struct TSettings;
}
namespace view {
class TScene;
struct TTheme;
}

namespace app {
// A line of the side panel under the level: small, white, wrapped, as the
// hints and the game's own lines are (app/unInput.cpp).
QLabel *HintLabel(QWidget *parent, const char *name, const char *text);
} // namespace app

class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    // The other three windows are created by the program after this one and
    // handed in, so that the creation order stays main, about, scores, name.
    // appFolder holds settings.ini, Language/ and help/ (tests pass a temporary
    // folder). When empty, the executable's folder and the rules of unPaths
    // decide where each of them is.
    explicit TfmMain(const QString &appFolder = QString(), QWidget *parent = nullptr);
    ~TfmMain() override;
    void SetForms(TfmSplash *splash, TfmTopScores *topScores, TfmEdName *edName);

    // What the program and its tests may read. The widgets and actions are
    // found by their object names, which the language files use as well.
    const game::TGame &Game() const { return FBoard.Game(); }
    kv::TkvTranslator &Translator() const { return *translator; }
    // The start-up step has not run yet.
    bool StartUpPending() const { return initimer.isActive(); }
    // The command line's --game: the start-up step ends by starting a game.
    // The game is the numbered one: the same number deals the same cubes.
    void StartGameAtStartUp(std::uint32_t number) { FStartGame = number; }
    // Help page for the current language, the English one where it has none.
    QString HelpPagePath() const;

    // Loading and saving without the dialogs (Open and Save call these).
    void OpenGameFrom(const QString &path);
    bool SaveGameTo(const QString &path);
    // A modal message with the application's title, plain and with one OK button.
    void ShowMessage(const QString &text);

    // For tests and the screenshot tool only: the model and its host, to set
    // up what play would take too long to reach (a fixed seed, a full board,
    // a line in the air, a removal that outlasts a slow dialog).
    game::TGame &GameForTesting() { return FBoard.Game(); }
    game::TGameHost &HostForTesting() { return FBoard; }
    // The effects' player; a test plays them through the module it built
    // (before the window is shown: the module loads after the first frame).
    app::TSound &SoundForTesting() { return *FSound; }
    void UseSoundModuleForTesting(const QString &path) { FSound = std::make_unique<app::TSound>(path); }

    // Replays (app/unRecord.cpp). Open takes a replay file by its content or
    // its extension .replay; a file that cannot be played is refused with a
    // message, and nothing else changes. A replay is shown in a scene of its
    // own, with the replay bar; New, Open and Stop leave it.
    bool OpenReplayFrom(const QString &path);
    bool SaveReplayTo(const QString &path);
    bool ReplayShown() const;
    const app::TReplayViewer &ReplayViewer() const { return FViewer; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString FAppFolder;
    storage::TAppPaths FPaths;
    view::TScene *Scene = nullptr;
    kv::TkvTranslator *translator = nullptr;

    // The commands and the window's parts; their object names are the keys of
    // the language files, and tests find them by those names.
    QAction *act_new, *act_open, *act_save, *act_run, *act_undo, *act_info, *act_help, *act_exit,
        *act_language, *act_topscores;

    QToolBar *ToolBar1;
    QToolButton *ToolButton23; // the language drop-down
    QMenu *popLang;
    QActionGroup *popLangGroup;
    QWidget *Panel1;
    QGroupBox *GroupBox1, *GroupBox3;
    QLabel *lbScore, *lbDigiScore, *lbTime, *lbLevel;
    QProgressBar *progress;
    QFileDialog *OpenDialog = nullptr, *SaveDialog = nullptr;
    QTimer initimer;

    // What the board's controller reports, shown.
    void ConnectBoard();
    void ShowLevel();
    void FinishGame();

    // Keyboard play, the pause and the hints (app/unInput.cpp).
    void CreateInput();
    void CreateKeys();
    void CreateHints();
    // A game began or ended, or the first move was made: the hint under the level follows.
    void ShowHints();
    // Tab visits the 3-D view and the toolbar's buttons, from left to right.
    void ChainFocus();
    // The board covered by "Paused" while the controller holds the game.
    void ShowPaused(bool on);
    // After every switch of language, once Qt's own translations have
    // switched too (key names such as Strg are theirs): the pause text, the
    // accessible texts and the keys in the tooltips.
    void RetranslateInput();
    // After every translation: the shortcut at the end of each command's tooltip.
    void AppendShortcuts();
    // A command's tooltip with its key at the end, in place of the one added before.
    QString WithShortcut(QAction *action, QString tip);
    // The key a command's tooltip names: its own, or the one that stands in
    // for a button that has no command of its own (the language menu).
    QKeySequence ShownKey(QAction *action) const;
    void ShowFocusMark();

    // The start-up step, once, from initimer.
    void initimerTimer();
    void inilang();
    // Writes settings.ini; throws with "Unable to write to <path>" on failure.
    void StoreSettings();
    void act_newExecute();
    void act_openExecute();
    void act_saveExecute();
    void act_infoExecute();
    void act_helpExecute();
    void act_topscoresExecute();

    void CreateActions();
    void CreateViewActions();
    void CreateToolBar();
    void CreatePanel();
    void OnClickDropDownLang(QAction *item);
    QString SettingsPath() const;
    // After every switch of language: Qt's dialogs and the texts the program
    // composes itself follow it.
    void LanguageChanged();
    // Text n of the active language; the English text where it gives none.
    QString TextOr(int n, const char *english) const;
    // "save game (*.sav)" in the active language.
    QString SaveGameFilter() const;
    // A stored position far off every screen: back onto the primary screen.
    void KeepReachable();
    QFileDialog *FileDialog(QFileDialog *&dialog, const char *name, bool save);

    // Keys of the view: + and - zoom, Home the start view.
    QAction *act_zoomin = nullptr, *act_zoomout = nullptr, *act_resetview = nullptr;
    // The colour-blind aid's switch (F2), kept in settings.ini.
    QAction *act_symbols = nullptr;
    // Every change drawn at once, without glides; kept in settings.ini.
    QAction *act_reducemotion = nullptr;
    // Game, move, timers and pause; goes before the window's widgets.
    app::TBoardController FBoard;
    QAction *act_pause = nullptr;
    QLabel *lbStartHint = nullptr; // how to start a game, while none runs
    QLabel *lbHint = nullptr;      // how to move, until the first move
    QWidget *FCover = nullptr;
    QWidget *FFocusMark = nullptr;
    QAction *FLanguageKey = nullptr;
    bool FMoved = false; // a move was made since the program started
    QHash<QAction *, QString> FAppended;
    TfmSplash *FSplash = nullptr;
    TfmTopScores *FTopScores = nullptr;
    TfmEdName *FEdName = nullptr;
    bool FClosing = false;
    bool FSettingsRead = false;
    std::optional<std::uint32_t> FStartGame;
    app::TQtLanguage FQtLanguage;

    // Sound, look, full screen and the pause on leaving the window (app/unFeel.cpp).
    void CreateFeel();
    void CreateSoundButton();
    void CreateThemeButton();
    void CreateFullScreen();
    void CreateInactivePause();
    void ConnectSound();
    void ApplyTheme(const view::TTheme &theme);
    void SetFullScreen(bool on);
    // The full screen switch and Esc follow the window's state, however it changed.
    void FollowWindowState();
    // The first frame has been drawn and settings.ini read: the sound module loads now.
    void PrepareSound();
    // settings.ini's [Options] of this part, and the windowed placement while full screen.
    void ApplyFeelSettings(const storage::TSettings &s);
    void StoreFeelSettings(storage::TSettings &s) const;
    // The placement the window had before it went full screen.
    QRect FWindowedFrame;
    QSize FWindowedSize;
    bool FWindowedMaximized = false;
    bool FDrawn = false;
    std::unique_ptr<app::TSound> FSound = std::make_unique<app::TSound>();
    QAction *act_mute = nullptr, *act_theme = nullptr, *act_fullscreen = nullptr, *act_pauseinactive = nullptr;
    QAction *FLeaveFullScreen = nullptr;
    QToolButton *FMuteButton = nullptr, *FThemeButton = nullptr;
    QMenu *popVolume = nullptr, *popTheme = nullptr;
    QActionGroup *popThemeGroup = nullptr;
    QSlider *FVolumeSlider = nullptr;
    QTimer FInactiveTimer;
    // Replays and statistics (app/unRecord.cpp).
    QAction *act_savereplay = nullptr, *act_statistics = nullptr;
    QAction *act_replayplay = nullptr, *act_replaystep = nullptr, *act_replaystop = nullptr;
    QToolBar *ReplayBar = nullptr;
    QComboBox *cbReplaySpeed = nullptr;
    QLabel *lbReplaySpeed = nullptr, *lbReplay = nullptr;
    QFileDialog *ReplayDialog = nullptr;
    TfmStatistics *FStatistics = nullptr;
    app::TReplayViewer FViewer;
    view::TScene *ReplayScene = nullptr;
    bool FHeldForReplay = false; // the replay paused the player's game
    void CreateRecording();
    void CreateReplayBar();
    void act_savereplayExecute();
    void act_statisticsExecute();
    // Back to the player's game, as the replay found it.
    void LeaveReplay();
    void ShowReplayState();
    // The panel shows the replayed game's score, level and time while a replay
    // is shown, and the player's otherwise.
    void ShowPanel(const game::TGame &game);
    // The game in the statistics; false when the file refused it.
    bool RecordStatistics(bool finished);
    bool RecordStatistics(const storage::TGameRecord &game);
    // The statistics window, made at its first use.
    TfmStatistics &Statistics();
    // A game that runs is given up (New, Open, closing): the statistics count it.
    void GiveUpGame();
    // In FinishGame, once the result took its place: the game's replay goes with it.
    void KeepReplayWithEntry();
    void PruneKeptReplays();
    // The kept replay of the entry double-clicked in the high-score window.
    void WatchKeptReplay();
    QString ReplayFilter() const;
    QStringList OpenFilters() const;
    // The preview of the next drop, numbered games, the hint and relaxed mode
    // (app/unGameChoices.cpp).
    void CreateGameChoices();
    void CreateGameChoicesPanel();
    // The panel's lines of the game: number, mode, hint used, preview.
    void ShowGameInfo();
    // Asks for a number and starts that game; a number that is none is refused with a message.
    void act_numberedExecute();
    void act_dailyExecute();
    void act_hintExecute();
    // Text key of [TfmMain], or english when the language gives none.
    QString MainText(const char *key, const char *english) const;
    QAction *act_preview = nullptr, *act_numbered = nullptr, *act_restart = nullptr, *act_daily = nullptr,
            *act_hint = nullptr, *act_relaxed = nullptr;
    QToolButton *FGamesButton = nullptr; // the numbered games' drop-down
    QMenu *popGames = nullptr;
    QWidget *FNextDrop = nullptr;
    QLabel *lbNextDrop = nullptr, *lbGame = nullptr, *lbGameNo = nullptr, *lbTimedGame = nullptr,
           *lbRelaxedGame = nullptr, *lbHintUsed = nullptr, *lbNoHint = nullptr, *lbHintLater = nullptr;
};
