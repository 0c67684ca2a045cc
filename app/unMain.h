// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: toolbar, 3-D view, side panel and the commands. The game,
// the player's move and the turn's timers belong to the board's controller
// (app/unBoardController), which the window makes and whose signals it shows.
#pragma once

#include "app/unBoardController.h"
#include "app/unQtLanguage.h"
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
class QFileDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QToolBar;
class QToolButton;
class QWidget;
class TfmEdName;
class TfmSplash;
class TfmTopScores;
namespace kv {
class TkvTranslator;
}
namespace view {
class TScene;
}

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
    // The number is kept for numbered games; the draw does not follow it yet.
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
};
