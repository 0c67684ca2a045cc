// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's side of the game's choices: the preview of the next drop,
// numbered games (a chosen number, the same game again, the game of the day),
// the hint and relaxed mode. The model decides each of them (game/unAlgo,
// game/unHint, game/unRandom); this file offers the commands and shows what
// they give in the side panel.
#include "app/unMain.h"

#include "game/unHint.h"
#include "game/unRandom.h"
#include "i18n/kvTranslator.h"
#include "storage/unTopScores.h"
#include "view/unHintMark.h"
#include "view/unScene.h"

#include <QCoreApplication>
#include <QDate>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace app {
namespace {

// The next drop's cubes as faces of the current theme, three to a row: as
// many as the drop would bring on the board as it stands.
class TNextDropView : public QWidget {
public:
    TNextDropView(const game::TGame &game, const view::TScene &scene, QWidget *parent)
        : QWidget(parent), FGame(game), FScene(scene)
    {
        setObjectName(QStringLiteral("NextDrop"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {3 * Face + 2 * Gap, 2 * Face + Gap}; }
    // What is drawn: the drop's count of cubes of NextColors.
    int Count() const { return FGame.NextDropCount(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int count = Count();
        for (int i = 0; i < count; ++i) {
            const QRectF face((i % 3) * (Face + Gap), (i / 3) * (Face + Gap), Face, Face);
            view::PaintCubeFace(p, face, FGame.NextColors[static_cast<std::size_t>(i)], FScene.Theme(),
                                FScene.Symbols());
        }
    }

private:
    static constexpr int Face = 18, Gap = 4;
    const game::TGame &FGame;
    const view::TScene &FScene;
};

} // namespace
} // namespace app

void TfmMain::CreateGameChoices()
{
    const auto make = [this](const char *name, const char *text, const char *icon, QKeySequence key) {
        auto *a = new QAction(QString::fromUtf8(text), this);
        if (icon)
            a->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(QString::fromUtf8(text));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        addAction(a);
        return a;
    };
    act_preview = make("act_preview", "Next drop", "preview", QKeySequence(Qt::Key_V));
    act_preview->setCheckable(true);
    act_preview->setChecked(true);
    act_numbered = make("act_numbered", "New numbered game…", "games", QKeySequence(Qt::CTRL | Qt::Key_G));
    act_restart = make("act_restart", "Restart this game", nullptr, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    act_daily = make("act_daily", "Game of the day", nullptr, QKeySequence(Qt::CTRL | Qt::Key_D));
    act_hint = make("act_hint", "Hint", "hint", QKeySequence(Qt::Key_H));
    act_hint->setEnabled(false);
    act_relaxed = make("act_relaxed", "Relaxed mode", nullptr, QKeySequence());
    act_relaxed->setCheckable(true);

    connect(act_preview, &QAction::toggled, this, &TfmMain::ShowGameInfo);
    connect(act_numbered, &QAction::triggered, this, &TfmMain::act_numberedExecute);
    connect(act_restart, &QAction::triggered, this, [this] { FBoard.Game().Restart(); });
    connect(act_daily, &QAction::triggered, this, &TfmMain::act_dailyExecute);
    connect(act_hint, &QAction::triggered, this, &TfmMain::act_hintExecute);
    // Toggled, not triggered: the start-up step sets it from settings.ini too.
    connect(act_relaxed, &QAction::toggled, this, [this](bool on) { FBoard.Game().RelaxedNext = on; });

    // One button for the numbered games, as the flag is one for the languages:
    // a click asks for a number, its arrow offers the rest.
    popGames = new QMenu(this);
    popGames->setObjectName(QStringLiteral("popGames"));
    popGames->addActions({act_numbered, act_restart, act_daily});
    popGames->addSeparator();
    // Choices made once and kept: in the menu, so that the toolbar still fits
    // the smallest window.
    popGames->addActions({act_relaxed, act_preview});
    popGames->addSeparator();
    popGames->addActions({act_statistics, act_savereplay});
    // No separator before it: the toolbar fits the smallest window as it is.
    FGamesButton = new QToolButton(ToolBar1);
    FGamesButton->setObjectName(QStringLiteral("ToolButtonGames"));
    FGamesButton->setDefaultAction(act_numbered);
    FGamesButton->setMenu(popGames);
    FGamesButton->setPopupMode(QToolButton::MenuButtonPopup);
    FGamesButton->setIconSize(QSize(32, 32));
    FGamesButton->setMinimumSize(39, 39);
    ToolBar1->addWidget(FGamesButton);
    ToolBar1->addAction(act_hint);
    if (auto *b = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(act_hint)))
        b->setMinimumSize(39, 39);
    ChainFocus();
    CreateGameChoicesPanel();

    using app::TBoardController;
    using TSignal = void (TBoardController::*)();
    for (TSignal signal : std::initializer_list<TSignal>{&TBoardController::boardChanged, &TBoardController::nextDropChanged,
                                                         &TBoardController::hintChanged})
        connect(&FBoard, signal, this, &TfmMain::ShowGameInfo);
    connect(&FBoard, &TBoardController::nextEnabledChanged, this, &TfmMain::ShowGameInfo);
    connect(act_symbols, &QAction::toggled, FNextDrop, qOverload<>(&QWidget::update));
    // The answer that no hint can be given stands until the board changes.
    connect(&FBoard, &TBoardController::boardChanged, this, [this] {
        lbNoHint->hide();
        lbHintLater->hide();
    });
    ShowGameInfo();
}

void TfmMain::CreateGameChoicesPanel()
{
    const auto infoLabel = [](QWidget *parent, const char *name, const char *text) {
        QLabel *l = app::HintLabel(parent, name, text);
        l->hide(); // shown while a game runs
        return l;
    };
    lbNextDrop = infoLabel(Panel1, "lbNextDrop", "Next drop:");
    FNextDrop = new app::TNextDropView(FBoard.Game(), *Scene, Panel1);
    lbGame = infoLabel(Panel1, "lbGame", "Game no.");
    lbGameNo = infoLabel(Panel1, "lbGameNo", "");
    lbTimedGame = infoLabel(Panel1, "lbTimedGame", "Timed game");
    lbRelaxedGame = infoLabel(Panel1, "lbRelaxedGame", "Relaxed game: no turn clock");
    lbHintUsed = infoLabel(Panel1, "lbHintUsed", "Hint used in this game");
    lbNoHint = infoLabel(Panel1, "lbNoHint", "No move removes cubes now");
    lbHintLater = infoLabel(Panel1, "lbHintLater", "A hint is given before this turn's move, while nothing falls");
    // Below the hints, before the room left over; the number under its caption.
    auto *column = static_cast<QVBoxLayout *>(Panel1->layout());
    int at = column->count() - 1;
    column->insertSpacing(at++, 4);
    column->insertWidget(at++, lbNextDrop);
    column->insertWidget(at++, FNextDrop, 0, Qt::AlignHCenter);
    column->insertSpacing(at++, 4);
    for (QLabel *l : {lbGame, lbGameNo, lbTimedGame, lbRelaxedGame, lbHintUsed, lbNoHint, lbHintLater})
        column->insertWidget(at++, l);
    // The game's end offers its replay where the player looks: in the panel,
    // for as long as Save replay can save it.
    auto *saveReplay = new QToolButton(Panel1);
    saveReplay->setObjectName(QStringLiteral("btSaveReplay"));
    saveReplay->setDefaultAction(act_savereplay);
    saveReplay->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    saveReplay->setIconSize(QSize(24, 24));
    saveReplay->setVisible(act_savereplay->isEnabled());
    connect(act_savereplay, &QAction::enabledChanged, saveReplay, &QWidget::setVisible);
    column->insertWidget(at++, saveReplay, 0, Qt::AlignHCenter);
}

void TfmMain::ShowGameInfo()
{
    const game::TGame &g = FBoard.Game();
    const bool running = g.Running();
    lbNextDrop->setVisible(running && act_preview->isChecked());
    FNextDrop->setVisible(running && act_preview->isChecked());
    FNextDrop->update();
    const int count = static_cast<app::TNextDropView *>(FNextDrop)->Count();
    FNextDrop->setAccessibleName(lbNextDrop->text() + QLatin1Char(' ') + QString::number(count));
    lbGameNo->setText(QString::number(g.Number()));
    lbGame->setVisible(running);
    lbGameNo->setVisible(running);
    lbTimedGame->setVisible(running && !g.Relaxed);
    lbRelaxedGame->setVisible(running && g.Relaxed);
    lbHintUsed->setVisible(running && g.HintUsed);
    act_hint->setEnabled(running);
}

QString TfmMain::MainText(const char *key, const char *english) const
{
    QString t = translator->ReadTranslation(QStringLiteral("TfmMain"), QString::fromLatin1(key));
    if (t.isEmpty())
        t = QString::fromUtf8(english);
    return t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

void TfmMain::act_numberedExecute()
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("NumberDialog"));
    dialog.setWindowTitle(act_numbered->text().remove(QLatin1Char('&')));
    dialog.setLabelText(MainText("msgNumberPrompt", "Number of the game (0 to 4294967295):"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(QString::number(FBoard.Game().Number()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QByteArray typed = dialog.textValue().trimmed().toLatin1();
    const auto number =
        game::ParseGameNumber(std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())));
    if (!number) {
        ShowMessage(MainText("msgNumberInvalid", "Please enter a whole number from 0 to 4294967295, digits only."));
        return;
    }
    FBoard.Game().New(*number);
}

void TfmMain::act_dailyExecute()
{
    const QDate today = QDate::currentDate();
    FBoard.Game().New(game::DailyNumber(today.year(), today.month(), today.day()));
}

void TfmMain::act_hintExecute()
{
    game::TGame &g = FBoard.Game();
    if (!g.Running())
        return;
    // Once per game: the player learns what a hint costs before the first one.
    if (!g.HintUsed) {
        QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(),
                        MainText("msgHintConfirm", "A game with a hint is marked in the high scores. Show a hint?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName(QStringLiteral("HintConfirm"));
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::Yes);
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    const game::THintAnswer answer = FBoard.AskHint();
    lbNoHint->setVisible(answer.status == game::THintStatus::NoRemoval);
    lbHintLater->setVisible(answer.status == game::THintStatus::NotNow);
    ShowGameInfo();
}
