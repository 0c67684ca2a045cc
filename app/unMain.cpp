// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unMain.h"

#include "app/fmStatistics.h"
#include "app/unApplication.h"
#include "app/unHelp.h"
#include "app/unPlacement.h"
#include "app/unSplash.h"
#include "app/unVersion.h"
#include "i18n/kvFileUtils.h"
#include "i18n/kvFormat.h"
#include "i18n/kvTranslator.h"
#include "storage/udEdName.h"
#include "storage/unFormLayout.h"
#include "storage/unReplayStore.h"
#include "storage/unSaveGame.h"
#include "storage/unSettings.h"
#include "storage/unTopScores.h"
#include "view/unScene.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <stdexcept>

using app::HelpPage;
using app::ReachablePosition;
using app::ShowHelp;
using app::ShowPlainMessage;
using app::TFixedVersionInfo;
using app::VersionText;
using storage::DesignPoints;
using storage::Inside;
using storage::LoadGameFile;
using storage::ReadSettings;
using storage::ResolveAppPaths;
using storage::SaveGameFile;
using storage::SaveSettings;
using storage::TAppPaths;
using storage::TDesignSized;
using storage::TSaveResult;
using storage::TSettings;
using view::TScene;

namespace {

QFont PanelFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(DesignPoints(16));
    f.setBold(true);
    return f;
}

// Wraps between words and grows downwards with its text, never below the
// height it was drawn with.
QLabel *PanelLabel(QWidget *parent, const char *name, const QString &text, QColor color)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText); // texts from language files are never markup
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    l->setMinimumHeight(20);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(PanelFont());
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

QString ToQ(const std::string &s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string FromQ(const QString &s) { return s.toUtf8().toStdString(); }

// The design's panel background: the scene's own blue, so the yellow labels read well.
const QColor PanelColor(0, 131, 164);

} // namespace

TfmMain::TfmMain(const QString &appFolder, QWidget *parent)
    : QMainWindow(parent), FAppFolder(appFolder.isEmpty() ? QCoreApplication::applicationDirPath() : appFolder),
      FPaths(appFolder.isEmpty() ? ResolveAppPaths(FAppFolder) : TAppPaths::InFolder(appFolder))
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(QStringLiteral("Trilliqube"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/trilliqube.svg")));
    setMinimumSize(620, 480);

    translator = new kv::TkvTranslator(this);
    translator->setObjectName(QStringLiteral("translator"));

    CreateActions();
    CreateToolBar();

    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Scene = new TScene(FBoard.Game(), FBoard.Moves(), central);
    Scene->setObjectName(QStringLiteral("Scene"));
    row->addWidget(Scene, 1);
    CreatePanel();
    Panel1->setParent(central);
    row->addWidget(Panel1);
    setCentralWidget(central);
    FBoard.Attach(*Scene);
    ConnectSound();
    Scene->SetReduceMotion(act_reducemotion->isChecked());
    ConnectBoard();
    CreateInput();
    CreateFeel();
    CreateRecording();
    CreateGameChoices();
    // Every button of the toolbar stays in view: the window is never narrower
    // than the toolbar (its buttons are pictures, so no font changes this).
    setMinimumWidth(qMax(minimumWidth(), ToolBar1->sizeHint().width()));

    initimer.setObjectName(QStringLiteral("initimer"));
    initimer.setSingleShot(true);
    connect(&initimer, &QTimer::timeout, this, &TfmMain::initimerTimer);
    initimer.start(200);

    resize(640, 480);
    // The viewer's share of the smallest window, the size of a first start:
    // beyond it the box grows.
    Scene->SetGrowFrom(
        QSize(minimumWidth() - Panel1->sizeHint().width(), minimumHeight() - ToolBar1->sizeHint().height()));

    translator->SetBaseFolder(FAppFolder);
    translator->SetDirectory(FPaths.LanguageFolder);
    connect(translator, &kv::TkvTranslator::OnSetLanguage, this, [this] {
        LanguageChanged();
        ShowLevel();
        // After Qt's own translations: the key names of the tooltips are theirs.
        RetranslateInput();
    });
    translator->AddForm(this);
    translator->Loaded();
}

TfmMain::~TfmMain()
{
    // The events of the window's own teardown never reach its filter.
    Scene->removeEventFilter(this);
    FBoard.Game().Shutdown();
}

void TfmMain::SetForms(TfmSplash *splash, TfmTopScores *topScores, TfmEdName *edName)
{
    FSplash = splash;
    FTopScores = topScores;
    FEdName = edName;
    for (QWidget *w : {static_cast<QWidget *>(splash), static_cast<QWidget *>(topScores), static_cast<QWidget *>(edName)})
        if (w)
            translator->AddForm(w);
}

void TfmMain::CreateActions()
{
    const auto make = [this](const char *name, const char *text, const char *icon, bool enabled) {
        auto *a = new QAction(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))),
                              QString::fromLatin1(text), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(QString::fromLatin1(text));
        a->setEnabled(enabled);
        addAction(a); // shortcuts work anywhere in the window
        return a;
    };
    act_new = make("act_new", "New", "new", true);
    act_open = make("act_open", "Open", "open", true);
    act_save = make("act_save", "Save", "save", true);
    act_run = make("act_run", "Next", "next", false);
    act_undo = make("act_undo", "Undo", "undo", false);
    act_info = make("act_info", "Info", "info", true);
    act_help = make("act_help", "Help", "help", true);
    act_exit = make("act_exit", "Exit", "exit", true);
    act_language = make("act_language", "act_language", "language", true);
    act_language->setToolTip(QString());
    act_topscores = make("act_topscores", "", "topscores", true);
    act_topscores->setToolTip(QString());
    act_help->setShortcut(QKeySequence(Qt::Key_F1));
    act_help->setShortcutContext(Qt::WindowShortcut);

    connect(act_new, &QAction::triggered, this, &TfmMain::act_newExecute);
    connect(act_open, &QAction::triggered, this, &TfmMain::act_openExecute);
    connect(act_save, &QAction::triggered, this, &TfmMain::act_saveExecute);
    connect(act_run, &QAction::triggered, this, [this] { FBoard.Game().Next(); });
    connect(act_undo, &QAction::triggered, this, [this] { FBoard.Game().Undo(); });
    connect(act_info, &QAction::triggered, this, &TfmMain::act_infoExecute);
    connect(act_help, &QAction::triggered, this, &TfmMain::act_helpExecute);
    connect(act_exit, &QAction::triggered, this, &QWidget::close);
    connect(act_topscores, &QAction::triggered, this, &TfmMain::act_topscoresExecute);
    CreateViewActions();
}

void TfmMain::CreateViewActions()
{
    // Keys only, no buttons: zoom as the right-drag does, and the start view.
    const auto key = [this](const char *name, QList<QKeySequence> keys, auto slot) {
        auto *a = new QAction(QString::fromLatin1(name), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    act_zoomin = key("act_zoomin", {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)}, [this] { Scene->ZoomSteps(1); });
    act_zoomout = key("act_zoomout", {QKeySequence(Qt::Key_Minus)}, [this] { Scene->ZoomSteps(-1); });
    act_resetview = key("act_resetview", {QKeySequence(Qt::Key_Home)}, [this] { Scene->ResetView(); });
    act_symbols = key("act_symbols", {QKeySequence(Qt::Key_F2)}, [] {});
    // Toggled, not triggered: the start-up step sets it from settings.ini too.
    connect(act_symbols, &QAction::toggled, this, [this](bool on) { Scene->SetSymbols(on); });
    act_symbols->setIcon(QIcon(QStringLiteral(":/icons/symbols.svg")));
    act_symbols->setText(QStringLiteral("Symbols"));
    act_symbols->setToolTip(QStringLiteral("Show a symbol on every colour"));
    act_symbols->setCheckable(true);

    // Reduce motion: every change of the board drawn at once, as before the
    // glides. No key: the button is within Tab's reach.
    act_reducemotion = key("act_reducemotion", {}, [] {});
    connect(act_reducemotion, &QAction::toggled, this, [this](bool on) { Scene->SetReduceMotion(on); });
    act_reducemotion->setIcon(QIcon(QStringLiteral(":/icons/reducemotion.svg")));
    act_reducemotion->setText(QStringLiteral("Reduce motion"));
    act_reducemotion->setToolTip(QStringLiteral("Draw every change at once, without glides"));
    act_reducemotion->setCheckable(true);
}

void TfmMain::CreateToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    popLang = new QMenu(this);
    popLang->setObjectName(QStringLiteral("popLang"));
    popLang->setSeparatorsCollapsible(false);
    popLangGroup = new QActionGroup(this);
    popLangGroup->setExclusive(true);

    ToolBar1->addAction(act_exit);
    ToolBar1->addSeparator();
    ToolBar1->addAction(act_new);
    ToolBar1->addAction(act_open);
    ToolBar1->addAction(act_save);
    ToolBar1->addSeparator();
    ToolBar1->addAction(act_run);
    ToolBar1->addAction(act_undo);
    ToolBar1->addSeparator();
    ToolButton23 = new QToolButton(ToolBar1);
    ToolButton23->setObjectName(QStringLiteral("ToolButton23"));
    ToolButton23->setDefaultAction(act_language);
    ToolButton23->setMenu(popLang);
    ToolButton23->setPopupMode(QToolButton::MenuButtonPopup);
    ToolButton23->setIconSize(QSize(32, 32));
    ToolBar1->addWidget(ToolButton23);
    ToolBar1->addAction(act_topscores);
    ToolBar1->addAction(act_help);
    ToolBar1->addAction(act_info);
    ToolBar1->addSeparator();
    ToolBar1->addAction(act_symbols);
    // Buttons of 39 x 39 pixels around the 32-pixel images.
    for (QAction *a : ToolBar1->actions())
        if (QWidget *w = ToolBar1->widgetForAction(a))
            if (auto *b = qobject_cast<QToolButton *>(w))
                b->setMinimumSize(39, 39);
}

void TfmMain::CreatePanel()
{
    // As drawn at the default font: 135 pixels wide, the score's and the
    // time's boxes and the level in a column, the hints (app/unInput) below.
    // A larger font makes the parts taller; a word wider than the panel
    // widens it.
    Panel1 = new TDesignSized<QWidget>({135, 0}, this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, PanelColor);
    Panel1->setPalette(pal);

    GroupBox3 = new QGroupBox(Panel1);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    lbScore = PanelLabel(GroupBox3, "lbScore", QStringLiteral("Your score :"), Qt::yellow);
    lbDigiScore = PanelLabel(GroupBox3, "lbDigiScore", QStringLiteral("0"), QColor(0, 0, 255));
    auto *score = new QVBoxLayout(GroupBox3);
    score->setContentsMargins(Inside(*GroupBox3, {3, 15, 3, 17}));
    score->setSpacing(12);
    score->addWidget(lbScore);
    score->addWidget(lbDigiScore);

    GroupBox1 = new QGroupBox(Panel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    lbTime = PanelLabel(GroupBox1, "lbTime", QStringLiteral("Time left..."), Qt::yellow);
    progress = new TDesignSized<QProgressBar>({103, 19}, GroupBox1);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setRange(0, 100);
    progress->setValue(100);
    progress->setTextVisible(true);
    QPalette bar = progress->palette();
    bar.setColor(QPalette::Highlight, QColor(0, 0, 128));
    progress->setPalette(bar);
    auto *time = new QVBoxLayout(GroupBox1);
    time->setContentsMargins(Inside(*GroupBox1, {3, 17, 3, 12}));
    time->setSpacing(13);
    time->addWidget(lbTime);
    time->addWidget(progress, 0, Qt::AlignHCenter);

    lbLevel = PanelLabel(Panel1, "lbLevel", QStringLiteral("LEVEL"), Qt::yellow);
    auto *column = new QVBoxLayout(Panel1);
    column->setContentsMargins(5, 1, 5, 0);
    column->setSpacing(0);
    column->addWidget(GroupBox3);
    column->addSpacing(1);
    column->addWidget(GroupBox1);
    column->addSpacing(14);
    column->addWidget(lbLevel);
    // The hints follow this far below; the room left over goes under them.
    column->addSpacing(11);
}

QString TfmMain::SettingsPath() const
{
    return FPaths.SettingsFile;
}

// --- what the game reports ---------------------------------------------------------

void TfmMain::ConnectBoard()
{
    using app::TBoardController;
    connect(&FBoard, &TBoardController::messageRequested, this,
            [this](int textNumber) { ShowMessage(translator->GetString(textNumber)); });
    connect(&FBoard, &TBoardController::scoreChanged, this,
            [this](int score) { lbDigiScore->setText(QString::number(score)); });
    connect(&FBoard, &TBoardController::progressChanged, progress, &QProgressBar::setValue);
    connect(&FBoard, &TBoardController::levelChanged, this, &TfmMain::ShowLevel);
    connect(&FBoard, &TBoardController::nextEnabledChanged, this, [this](bool on) {
        act_run->setEnabled(on);
        // Next follows every start and end of a game: so does the hint.
        if (lbHint)
            ShowHints();
    });
    connect(&FBoard, &TBoardController::undoEnabledChanged, act_undo, &QAction::setEnabled);
    connect(&FBoard, &TBoardController::gameFinished, this, &TfmMain::FinishGame);
}

void TfmMain::ShowLevel()
{
    // Text 0 comes from a file: only our own formatter sees it; a bad
    // placeholder leaves the caption as it was.
    QString caption;
    const int level = ReplayShown() ? FViewer.Game().Level : FBoard.Game().Level;
    if (kv::FormatLevel(translator->GetString(0), level, &caption))
        lbLevel->setText(caption);
}

void TfmMain::FinishGame()
{
    const bool counted = RecordStatistics(true);
    const game::TGame &g = FBoard.Game();
    if (FTopScores && FEdName)
        FTopScores->FinishGame(*FEdName, storage::rec{{}, g.Level, g.Score, g.Number(), g.HintUsed}, g.Relaxed, [this] {
            KeepReplayWithEntry();
            // On disk at once, not only at close: a program killed or a session
            // ended later keeps the entry. A failure shows at close, which writes again.
            try {
                StoreSettings();
                PruneKeptReplays();
            } catch (const std::exception &) {
            }
        });
    if (!counted)
        ShowMessage(Statistics().ProblemText());
    // Once the game's end has run its course.
    if (FTopScores && FTopScores->WatchPlace >= 0)
        QMetaObject::invokeMethod(this, &TfmMain::WatchKeptReplay, Qt::QueuedConnection);
}

// --- start-up and shutdown ---------------------------------------------------

void TfmMain::inilang()
{
    const QStringList &names = translator->LanguageList();
    for (int i = 0; i < names.size(); ++i) {
        auto *item = new QAction(names[i], this);
        item->setObjectName(QStringLiteral("pop%1").arg(i));
        item->setCheckable(true);
        popLangGroup->addAction(item);
        popLang->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { OnClickDropDownLang(item); });
    }
}

void TfmMain::OnClickDropDownLang(QAction *item)
{
    item->setChecked(true);
    translator->SetLanguage(item->text());
}

void TfmMain::initimerTimer()
{
    initimer.stop();
    FBoard.Game().Randomize();
    inilang();
    const TSettings s = ReadSettings(FromQ(SettingsPath()));
    // A language that fails to load (its file turned into a folder since the
    // listing, say) must not cost the placement and the scores, nor keep close
    // from writing: the error is raised once the rest of the step is done.
    std::exception_ptr languageFailure;
    try {
        translator->SetLanguage(ToQ(s.Language));
    } catch (const std::exception &) {
        languageFailure = std::current_exception();
    }
    // A size beyond the screen leaves the 3-D view without a frame buffer the
    // driver can make; the position is applied as stored.
    QSize most(s.WindowWidth, s.WindowHeight);
    if (const QScreen *sc = screen())
        most = sc->availableGeometry().size();
    resize(std::min(s.WindowWidth, most.width()), height());
    resize(width(), std::min(s.WindowHeight, most.height()));
    move(x(), s.WindowTop);
    move(s.WindowLeft, y());
    KeepReachable();
    if (s.WindowState == 0)
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    else if (s.WindowState == 1)
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    if (FTopScores) {
        FTopScores->SetTopList(s.Top);
        FTopScores->RewriteRows();
    }
    act_symbols->setChecked(s.Symbols);
    act_preview->setChecked(s.ShowNext);
    act_relaxed->setChecked(s.Relaxed);
    if (FTopScores)
        FTopScores->SetRelaxedList(s.TopRelaxed);
    act_reducemotion->setChecked(s.ReduceMotion);
    if (FEdName)
        FEdName->edName->setText(ToQ(s.LastName));
    ApplyFeelSettings(s);
    FSettingsRead = true;
    PrepareSound();
    // The game the command line asked for runs even when the language failed;
    // the message then stands over it, as every dialog stands over a game.
    if (FStartGame)
        FBoard.Game().New(*FStartGame);
    if (languageFailure)
        std::rethrow_exception(languageFailure);
}

void TfmMain::KeepReachable()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    QList<QRect> screens;
    for (const QScreen *sc : QGuiApplication::screens())
        screens.append(sc->geometry());
    // Without a window manager there is no title bar yet: count the one it would draw.
    const int title = std::max(geometry().top() - frameGeometry().top(), style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QPoint at = ReachablePosition(frameGeometry(), title, screens, primary->availableGeometry());
    if (at != frameGeometry().topLeft())
        move(at);
}

void TfmMain::StoreSettings()
{
    TSettings s;
    s.Language = FromQ(translator->CurrentLanguage());
    if (FTopScores)
        s.Top = FTopScores->TopList;
    const QRect frame = frameGeometry();
    s.WindowWidth = width();
    s.WindowHeight = height();
    s.WindowTop = frame.top();
    s.WindowLeft = frame.left();
    // Qt keeps the maximised flag on a minimised window; minimised counts as normal.
    s.WindowState = isMaximized() && !isMinimized() ? 1 : 0;
    s.Symbols = act_symbols->isChecked();
    s.ShowNext = act_preview->isChecked();
    s.Relaxed = act_relaxed->isChecked();
    if (FTopScores)
        s.TopRelaxed = FTopScores->RelaxedList;
    s.ReduceMotion = act_reducemotion->isChecked();
    if (FEdName)
        s.LastName = FromQ(FEdName->edName->text());
    StoreFeelSettings(s);
    // The user's configuration folder may not exist yet; a failure shows at the write.
    QDir().mkpath(QFileInfo(SettingsPath()).absolutePath());
    SaveSettings(FromQ(SettingsPath()), s);
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    if (!FClosing) {
        FClosing = true;
        if (FSettingsRead)
            GiveUpGame();
        try {
            // Closed before the start-up step read the file: writing now would
            // replace the kept language, placement and scores with defaults.
            if (FSettingsRead)
                StoreSettings();
        } catch (const std::exception &e) {
            // The window still closes; the player is told what was not kept.
            ShowMessage(QString::fromUtf8(e.what()));
        }
        // A Next waiting for its animations is dropped without its remaining steps.
        FBoard.Game().Shutdown();
    }
    event->accept();
}

// --- commands ------------------------------------------------------------------

void TfmMain::act_newExecute()
{
    LeaveReplay();
    GiveUpGame();
    FBoard.Game().New();
}

void TfmMain::ShowMessage(const QString &text)
{
    // Language texts break lines with CR LF; a label wants LF alone.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ShowPlainMessage(shown, this);
}

void TfmMain::OpenGameFrom(const QString &path)
{
    // Saved games keep their format; a replay is told by its extension or its first line.
    if (path.endsWith(QStringLiteral(".replay"), Qt::CaseInsensitive) || storage::StartsAsReplay(FromQ(path))) {
        OpenReplayFrom(path);
        return;
    }
    // The game given up counts once the other one has opened.
    std::optional<storage::TGameRecord> givenUp;
    if (FBoard.Game().Running())
        givenUp = FBoard.Record(false);
    LoadGameFile(FBoard.Game(), FromQ(path));
    LeaveReplay();
    if (givenUp)
        RecordStatistics(*givenUp);
}

bool TfmMain::SaveGameTo(const QString &path)
{
    if (SaveGameFile(FBoard.Game(), FromQ(path)) == TSaveResult::Saved)
        return true;
    ShowMessage(translator->GetString(3)); // a move of this turn is pending
    return false;
}

QString TfmMain::TextOr(int n, const char *english) const
{
    const QString text = translator->GetString(n);
    return text.isEmpty() ? QString::fromUtf8(english) : text;
}

void TfmMain::LanguageChanged()
{
    FQtLanguage.Switch(translator->ReadTranslation(QStringLiteral("Strings"), QStringLiteral("Locale")));
    if (OpenDialog)
        OpenDialog->setNameFilters(OpenFilters());
    if (SaveDialog)
        SaveDialog->setNameFilter(SaveGameFilter());
    if (ReplayDialog)
        ReplayDialog->setNameFilter(ReplayFilter());
}

QString TfmMain::SaveGameFilter() const
{
    // Only the name comes from the language file: the pattern is the program's.
    QString name = TextOr(6, "save game");
    name.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char(';'));
    name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return name + QStringLiteral(" (*.sav)");
}

QFileDialog *TfmMain::FileDialog(QFileDialog *&dialog, const char *name, bool save)
{
    // Made on first use: a file dialog is costly to build and most runs never open one.
    if (!dialog) {
        dialog = new QFileDialog(this);
        dialog->setObjectName(QString::fromLatin1(name));
        dialog->setNameFilters(save ? QStringList{SaveGameFilter()} : OpenFilters());
        dialog->setDefaultSuffix(QStringLiteral("sav"));
        dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::AnyFile); // opening a name that does not exist loads an empty board
        // Saving into an existing file replaces only the game's own keys: nothing to confirm.
        dialog->setOption(QFileDialog::DontConfirmOverwrite, save);
        // Enter in the name field closes the dialog but not the name completer's
        // list, which would float over the game until the next click.
        connect(dialog, &QDialog::finished, dialog, [dialog] {
            for (const QCompleter *completer : dialog->findChildren<QCompleter *>())
                if (QAbstractItemView *list = completer->popup())
                    list->hide();
        });
    }
    dialog->setDirectory(FPaths.DialogFolder);
    return dialog;
}

void TfmMain::act_openExecute()
{
    FileDialog(OpenDialog, "OpenDialog", false);
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty())
        return;
    OpenGameFrom(OpenDialog->selectedFiles().constFirst());
}

void TfmMain::act_saveExecute()
{
    if (FBoard.Game().MoveDone) {
        ShowMessage(translator->GetString(3));
        return;
    }
    FileDialog(SaveDialog, "SaveDialog", true);
    if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty())
        return;
    // The turn clock ran on while the dialog was open: save the state of now.
    SaveGameTo(SaveDialog->selectedFiles().constFirst());
}

void TfmMain::act_infoExecute()
{
    if (!FSplash)
        return;
    const TFixedVersionInfo info(FromQ(QCoreApplication::applicationFilePath()));
    FSplash->lb_version->setText(
        ToQ(VersionText(info, FromQ(TextOr(4, "version")), FromQ(TextOr(5, "build")))));
    FSplash->lb_version->adjustSize();
    FSplash->exec();
}

QString TfmMain::HelpPagePath() const
{
    // The listed spelling: a name given in another letter case (in settings.ini,
    // say) still finds its page on a case-sensitive file system.
    const int index = translator->LanguageIndex();
    const QString lang = index >= 0 && index < translator->LanguageList().size() ? translator->LanguageList().at(index)
                                                                                  : translator->CurrentLanguage();
    return HelpPage(FPaths.HelpFolder, lang);
}

void TfmMain::act_helpExecute()
{
    app::THelpTexts texts;
    for (auto [text, name] : {std::pair{&texts.notAFile, "HelpNotAFile"}, std::pair{&texts.tooLarge, "HelpTooLarge"}}) {
        const QString translated = translator->ReadTranslation(QStringLiteral("Strings"), QString::fromLatin1(name));
        if (!translated.isEmpty())
            *text = translated;
    }
    ShowHelp(this, HelpPagePath(), texts);
}

void TfmMain::act_topscoresExecute()
{
    if (FTopScores) {
        // The table of the mode being played; between games, of the one chosen.
        const game::TGame &g = FBoard.Game();
        FTopScores->ShowTable(g.Running() ? g.Relaxed : g.RelaxedNext);
        FTopScores->exec();
    }
    WatchKeptReplay();
}
