// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: toolbar, 3-D view, side panel, the commands and the five
// timers. It is the host of the game model: the model reports through the
// TGameHost operations below; its turn goes on from the timers' ticks.
#pragma once

#include "app/unQtLanguage.h"
#include "game/unAlgo.h"
#include "game/unMove.h"
#include "storage/unPaths.h"
#include "view/unQtTimer.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>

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
class TScene;
class TfmEdName;
class TfmSplash;
class TfmTopScores;
class TkvTranslator;

class TfmMain : public QMainWindow, public TGameHost, private TMoveView {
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

    QString AppFolder;
    TAppPaths Paths;

    TGame &Game() { return *FGame; }
    TScene *Scene = nullptr;
    TkvTranslator *translator = nullptr;

    // TGameHost
    void ShowBoard() override;
    void ShowDeleteFlash() override;
    void HideTargetArrow() override;
    void ShowScore() override;
    void ShowLevel() override;
    void ShowProgress() override;
    void EnableNext(bool on) override;
    void EnableUndo(bool on) override;
    void ResetView() override;
    void FinishGame() override;
    TTimer &GameTimer() override { return FGameTimer; }
    TTimer &ScrollTimer() override { return FScrollTimer; }
    TTimer &DeleteTimer() override { return FDeleteTimer; }

    // Commands.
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

    // The start-up step (also callable from tests, which then stop initimer).
    void initimerTimer();
    void inilang();
    // Writes settings.ini; throws with "Unable to write to <path>" on failure.
    void WriteSettings();

    void act_newExecute();
    void act_openExecute();
    void act_saveExecute();
    void act_infoExecute();
    void act_helpExecute();
    void act_topscoresExecute();
    // Loading and saving without the dialogs (the commands call these).
    void OpenGameFile(const QString &path);
    bool SaveGameFile(const QString &path);
    // A modal message with the application's title, plain and with one OK button.
    void ShowMessage(const QString &text);
    // Help page for the current language, the English one where it has none.
    QString HelpPagePath() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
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
    void SetCubeVisible(const TCellRef &cell, bool visible) override;
    void ArrowChanged() override;
    void ShowMessage(int textNumber) override;
    QFileDialog *FileDialog(QFileDialog *&dialog, const char *name, bool save);

    // Keys of the view: + and - zoom, Home the start view.
    QAction *act_zoomin = nullptr, *act_zoomout = nullptr, *act_resetview = nullptr;
    // The colour-blind aid's switch (F2), kept in settings.ini.
    QAction *act_symbols = nullptr;
    TQtTimer FScrollTimer{ScrollPeriod};
    TQtTimer FGameTimer{FirstTurnPeriod};
    TQtTimer FDeleteTimer{DeletePeriod};
    TQtTimer FFlashTimer{FlashPeriod};
    std::unique_ptr<TGame> FGame;
    // The player's move: owned here, driven by the scene's pointer signals (or
    // any other input), drawn by the scene from a read-only view.
    std::unique_ptr<TMoves> FMoves;
    TPointerSteps FPointer;
    TfmSplash *FSplash = nullptr;
    TfmTopScores *FTopScores = nullptr;
    TfmEdName *FEdName = nullptr;
    bool FClosing = false;
    bool FSettingsRead = false;
    TQtLanguage FQtLanguage;
};
