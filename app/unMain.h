// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: toolbar, 3-D view, side panel and the commands. It owns the
// game model, the player's move and the game's host (app/unGameHost), which
// holds the turn's timers and passes the model's reports to the presenter
// operations below.
#pragma once

#include "app/unGameHost.h"
#include "app/unQtLanguage.h"
#include "game/unAlgo.h"
#include "game/unMove.h"
#include "storage/unPaths.h"
#include "view/unQtTimer.h"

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
namespace app {
class TInput;
}
namespace kv {
class TkvTranslator;
}
namespace view {
class TScene;
}

class TfmMain : public QMainWindow, private game::TMoveView {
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
    const game::TGame &Game() const { return *FGame; }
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
    game::TGame &GameForTesting() { return *FGame; }
    game::TGameHost &HostForTesting() { return FHost; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    friend class app::TWindowGameHost;
    // The window's input controller: it wires keys, clicks and the pause to
    // the window's own commands and parts.
    friend class app::TInput;
    QString FAppFolder;
    storage::TAppPaths FPaths;
    view::TScene *Scene = nullptr;
    kv::TkvTranslator *translator = nullptr;
    // Keyboard play, the plain-click move and the pause.
    app::TInput *FInput = nullptr;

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

    // What the game's host reports, shown.
    void ShowBoard();
    void ShowDeleteFlash();
    void HideTargetArrow();
    void ShowScore();
    void ShowLevel();
    void ShowProgress();
    void EnableNext(bool on);
    void EnableUndo(bool on);
    void ResetView();
    void FinishGame();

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
    // TMoveView: the moves report to the scene and, for refusals, to the player.
    void SetCubeVisible(const game::TCellRef &cell, bool visible) override;
    void ArrowChanged() override;
    void ShowMessage(int textNumber) override;
    QFileDialog *FileDialog(QFileDialog *&dialog, const char *name, bool save);

    // Keys of the view: + and - zoom, Home the start view.
    QAction *act_zoomin = nullptr, *act_zoomout = nullptr, *act_resetview = nullptr;
    // The colour-blind aid's switch (F2), kept in settings.ini.
    QAction *act_symbols = nullptr;
    view::TQtTimer FFlashTimer{game::FlashPeriod};
    // Made before the game and released after it: the game connects its timers.
    app::TWindowGameHost FHost{*this};
    std::unique_ptr<game::TGame> FGame;
    // The player's move: owned here, driven by the scene's pointer signals (or
    // any other input), drawn by the scene from a read-only view.
    std::unique_ptr<game::TMoves> FMoves;
    game::TPointerSteps FPointer;
    TfmSplash *FSplash = nullptr;
    TfmTopScores *FTopScores = nullptr;
    TfmEdName *FEdName = nullptr;
    bool FClosing = false;
    bool FSettingsRead = false;
    std::optional<std::uint32_t> FStartGame;
    app::TQtLanguage FQtLanguage;
};
