// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unInput.h"

#include "app/unMain.h"
#include "i18n/kvTranslator.h"
#include "view/unScene.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using game::SteerByKey;
using game::TArrowKey;
using game::TCellRef;
using game::TGame;
using game::TMoves;
using game::TTimer;
using view::TScene;

namespace app {

namespace {

// A layer over the viewer, hidden until needed; clicks go through to the viewer.
class TViewOverlay : public QWidget {
public:
    TViewOverlay(QWidget *viewer, const char *name) : QWidget(viewer)
    {
        setObjectName(QString::fromLatin1(name));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
};

// Laid over the viewer while paused: dark enough that the board cannot be
// studied, so that a pause is no free thinking time.
class TPauseCover : public TViewOverlay {
public:
    explicit TPauseCover(QWidget *viewer) : TViewOverlay(viewer, "PauseCover") {}
    QString Text;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 20, 30, 245));
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(std::max(16, height() / 10));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::yellow);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, Text);
    }
};

// Drawn over the 3-D view while it has the keyboard's focus, once the keyboard
// has moved the focus in the window (as the style draws the buttons' focus):
// the view has no frame of its own to show it.
class TFocusMark : public TViewOverlay {
public:
    explicit TFocusMark(QWidget *viewer) : TViewOverlay(viewer, "FocusMark") {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // White: the view's own blue swallows the style's highlight colour.
        QPen pen(Qt::white);
        pen.setWidth(Width);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.drawRect(QRectF(rect()).adjusted(Width / 2.0, Width / 2.0, -Width / 2.0, -Width / 2.0));
    }

private:
    static constexpr int Width = 3;
};

QLabel *HintLabel(QWidget *parent, const char *name, const char *text)
{
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    return l;
}

} // namespace

TInput::TInput(TfmMain &main, TGame &game, TMoves &moves, TTimer &flashTimer)
    : QObject(&main), FMain(main), FGame(game), FMoves(moves), FFlash(flashTimer)
{
    CreateKeys();
    CreateHints();

    FCover = new TPauseCover(main.Scene);
    FFocusMark = new TFocusMark(main.Scene);
    main.Scene->installEventFilter(this);
    main.installEventFilter(this);
    ChainFocus();

    connect(main.Scene, &TScene::ctrlClicked, this, &TInput::Press);
    connect(main.Scene, &TScene::clicked, this, &TInput::Press);
    Retranslate();
}

void TInput::CreateHints()
{
    // Below the level, in the panel's column, whose labels take the height
    // their text needs at the panel's width: a longer translation, a larger
    // font or other metrics make them taller instead of cutting them.
    lbStartHint = HintLabel(FMain.Panel1, "lbStartHint", "Press New (Ctrl+N) to start a game");
    lbHint = HintLabel(FMain.Panel1, "lbHint", "Click a cube to pick it up, click again to drop it");
    auto *column = static_cast<QVBoxLayout *>(FMain.Panel1->layout());
    column->addWidget(lbStartHint);
    column->addWidget(lbHint);
    column->addStretch(1);
    ShowHints();
}

void TInput::ShowHints()
{
    const bool running = FGame.Running();
    lbStartHint->setVisible(!running);
    lbHint->setVisible(running && !FMoved);
}

void TInput::ChainFocus()
{
    // The buttons take the focus only by Tab, so a click on one leaves it
    // where it was; a click into the view takes it there. Tab goes round in
    // the order the window made them: the toolbar's buttons from left to
    // right, then the view; the window opens with the view focused.
    FMain.Scene->setFocusPolicy(Qt::StrongFocus);
    QWidget *previous = nullptr;
    for (QAction *a : FMain.ToolBar1->actions())
        if (auto *b = qobject_cast<QToolButton *>(FMain.ToolBar1->widgetForAction(a))) {
            b->setFocusPolicy(Qt::TabFocus);
            // Buttons added after the view was made (the pause) join the others.
            QWidget::setTabOrder(previous, b);
            previous = b;
        }
    FMain.Scene->setFocus();
}

void TInput::CreateKeys()
{
    const auto key = [this](QAction *a, QList<QKeySequence> keys) {
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
    };
    key(FMain.act_new, {QKeySequence(Qt::CTRL | Qt::Key_N)});
    key(FMain.act_open, {QKeySequence(Qt::CTRL | Qt::Key_O)});
    key(FMain.act_save, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    key(FMain.act_exit, {QKeySequence(Qt::CTRL | Qt::Key_Q)});
    key(FMain.act_undo, {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    key(FMain.act_run, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    key(FMain.act_topscores, {QKeySequence(Qt::CTRL | Qt::Key_T)});
    key(FMain.act_info, {QKeySequence(Qt::CTRL | Qt::Key_I)});

    // Keys that are no command of the toolbar: actions of the window alone.
    const auto hidden = [this, &key](const char *name, QKeySequence k, auto handler) {
        auto *a = new QAction(QString::fromLatin1(name), &FMain);
        a->setObjectName(QString::fromLatin1(name));
        key(a, {k});
        FMain.addAction(a);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    hidden("key_left", QKeySequence(Qt::Key_Left), [this] { Step(TArrowKey::Left); });
    hidden("key_right", QKeySequence(Qt::Key_Right), [this] { Step(TArrowKey::Right); });
    hidden("key_up", QKeySequence(Qt::Key_Up), [this] { Step(TArrowKey::Up); });
    hidden("key_down", QKeySequence(Qt::Key_Down), [this] { Step(TArrowKey::Down); });
    hidden("key_take", QKeySequence(Qt::Key_Space), [this] { Press(FMoves.TargetTop()); });
    // The flag button's own command does nothing, as a click on it does: the
    // key opens the menu of its arrow, where the arrow keys and Return choose.
    FLanguageKey =
        hidden("key_language", QKeySequence(Qt::CTRL | Qt::Key_L), [this] { FMain.ToolButton23->showMenu(); });

    act_pause = new QAction(QIcon(QStringLiteral(":/icons/pause.svg")), QStringLiteral("Pause"), &FMain);
    act_pause->setObjectName(QStringLiteral("act_pause"));
    act_pause->setToolTip(QStringLiteral("Pause"));
    act_pause->setCheckable(true);
    key(act_pause, {QKeySequence(Qt::Key_P)});
    FMain.addAction(act_pause);
    connect(act_pause, &QAction::triggered, this, [this](bool on) { SetPaused(on); });
    FMain.ToolBar1->addAction(act_pause);
    if (auto *b = qobject_cast<QToolButton *>(FMain.ToolBar1->widgetForAction(act_pause)))
        b->setMinimumSize(39, 39);
}

void TInput::Step(TArrowKey key)
{
    SteerByKey(FMoves, key, FMain.Scene->View().Yaw);
}

void TInput::Press(std::optional<TCellRef> cell)
{
    const bool before = FGame.MoveDone;
    FMoves.Press(cell);
    if (!before && FGame.MoveDone) {
        FMoved = true;
        ShowHints();
    }
}

bool TInput::Paused() const
{
    return FGame.Paused();
}

void TInput::SetPaused(bool on)
{
    FGame.SetPaused(on);
    FFlash.SetPaused(on);
    act_pause->setChecked(on);
    FCover->setGeometry(FMain.Scene->rect());
    FCover->setVisible(on);
}

void TInput::ShowFocusMark()
{
    FFocusMark->setGeometry(FMain.Scene->rect());
    FFocusMark->setVisible(FMain.Scene->hasFocus() && FMain.testAttribute(Qt::WA_KeyboardFocusChange));
    FFocusMark->raise();
}

bool TInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FMain.Scene && event->type() == QEvent::Resize) {
        FCover->setGeometry(FMain.Scene->rect());
        FFocusMark->setGeometry(FMain.Scene->rect());
    }
    if (watched == FMain.Scene && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        ShowFocusMark();
    if (watched == &FMain) {
        // A minimised game is not a running one.
        if (event->type() == QEvent::WindowStateChange && FMain.isMinimized())
            SetPaused(true);
        // The window is translated again at each show, tooltips with it.
        if (event->type() == QEvent::Show)
            QMetaObject::invokeMethod(this, &TInput::AppendShortcuts, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void TInput::Retranslate()
{
    const auto text = [this](const char *key, const char *english) {
        const QString t = FMain.translator->ReadTranslation(QStringLiteral("TfmMain"), QString::fromLatin1(key));
        return t.isEmpty() ? QString::fromUtf8(english) : t;
    };
    static_cast<TPauseCover *>(FCover)->Text = text("PauseCover", "Paused");
    FCover->update();
    // What a screen reader says of the two parts that have no text of their own.
    FMain.Scene->setAccessibleName(text("SceneAccessibleName", "Game box"));
    FMain.Scene->setAccessibleDescription(
        text("SceneAccessibleDescription",
             "The 6 × 6 × 6 box in 3-D. The arrow keys move the target column, Space picks up or drops a cube, "
             "Return ends the turn."));
    FMain.progress->setAccessibleName(text("progressAccessibleName", "Time left in this turn"));
    FMain.progress->setAccessibleDescription(
        text("progressAccessibleDescription",
             "The share of the turn's time that is left, in percent. The turn ends when it reaches 0."));
    AppendShortcuts();
}

QKeySequence TInput::ShownKey(QAction *action) const
{
    return action == FMain.act_language ? FLanguageKey->shortcut() : action->shortcut();
}

void TInput::AppendShortcuts()
{
    for (QAction *a : FMain.actions()) {
        const QKeySequence k = ShownKey(a);
        if (k.isEmpty())
            continue;
        QString tip = a->toolTip();
        // Translated again or not since the last time: never appended twice.
        const QString last = FAppended.value(a);
        if (!last.isEmpty() && tip.endsWith(last))
            tip.chop(last.size());
        const QString shown = QStringLiteral("(%1)").arg(k.toString(QKeySequence::NativeText));
        const QString suffix = tip.contains(shown) ? QString() : (tip.isEmpty() ? shown : QLatin1Char(' ') + shown);
        a->setToolTip(tip + suffix);
        FAppended.insert(a, suffix);
    }
}

} // namespace app
