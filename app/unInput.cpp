// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's keyboard play, pause, hints and focus: its keys are
// window-level QActions (Qt::WindowShortcut) rather than an event filter, so
// they fire whatever child has the focus, Qt resolves them against the
// widgets' own keys, they are disabled with their command (Next, Undo), and
// their shortcut is there to show in the tooltips. The keys call the board's
// controller; the rest of this file is what the window shows of them.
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

using game::TArrowKey;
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
    explicit TPauseCover(QWidget *viewer) : TViewOverlay(viewer, "PauseCover")
    {
        // The theme's cover (the window sets it): Window with its alpha, and WindowText.
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0, 20, 30, 245));
        pal.setColor(QPalette::WindowText, Qt::yellow);
        setPalette(pal);
    }
    QString Text;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(std::max(16, height() / 10));
        f.setBold(true);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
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

} // namespace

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

} // namespace app

using app::HintLabel;
using app::TFocusMark;
using app::TPauseCover;

void TfmMain::CreateInput()
{
    CreateKeys();
    CreateHints();

    FCover = new TPauseCover(Scene);
    FFocusMark = new TFocusMark(Scene);
    Scene->installEventFilter(this);
    ChainFocus();

    connect(&FBoard, &app::TBoardController::moveMade, this, [this] {
        FMoved = true;
        ShowHints();
    });
    connect(&FBoard, &app::TBoardController::paused, this, &TfmMain::ShowPaused);
    // A command with a key gets its translated hint with the key at once. Set
    // bare first and the key added after, its tooltip changed twice whenever
    // a language was applied, the same one too (the start-up step, each
    // show), and every toolbar button repainted for nothing.
    translator->OnUpdateComponentLanguage = [this](kv::TkvTranslator &, QObject *component, QString &text,
                                                   bool &handled) {
        auto *a = qobject_cast<QAction *>(component);
        const QString hint = kv::TkvTranslator::HintOf(text);
        if (!a || hint.isEmpty() || !actions().contains(a) || ShownKey(a).isEmpty())
            return;
        a->setText(kv::TkvTranslator::CaptionOf(text));
        a->setToolTip(WithShortcut(a, hint));
        handled = true;
    };
    RetranslateInput();
}

void TfmMain::CreateHints()
{
    // Below the level, in the panel's column, whose labels take the height
    // their text needs at the panel's width: a longer translation, a larger
    // font or other metrics make them taller instead of cutting them.
    lbStartHint = HintLabel(Panel1, "lbStartHint", "Press New (Ctrl+N) to start a game");
    lbHint = HintLabel(Panel1, "lbHint", "Click a cube to pick it up, click again to drop it");
    auto *column = static_cast<QVBoxLayout *>(Panel1->layout());
    column->addWidget(lbStartHint);
    column->addWidget(lbHint);
    column->addStretch(1);
    ShowHints();
}

void TfmMain::ShowHints()
{
    const bool running = FBoard.Game().Running();
    lbStartHint->setVisible(!running);
    lbHint->setVisible(running && !FMoved);
}

void TfmMain::ChainFocus()
{
    // The buttons take the focus only by Tab, so a click on one leaves it
    // where it was; a click into the view takes it there. Tab goes round in
    // the order the window made them: the toolbar's buttons from left to
    // right, then the view; the window opens with the view focused.
    Scene->setFocusPolicy(Qt::StrongFocus);
    QWidget *previous = nullptr;
    for (QAction *a : ToolBar1->actions())
        if (auto *b = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(a))) {
            b->setFocusPolicy(Qt::TabFocus);
            // Buttons added after the view was made (the pause) join the others.
            QWidget::setTabOrder(previous, b);
            previous = b;
        }
    Scene->setFocus();
}

void TfmMain::CreateKeys()
{
    const auto key = [](QAction *a, QList<QKeySequence> keys) {
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
    };
    key(act_new, {QKeySequence(Qt::CTRL | Qt::Key_N)});
    key(act_open, {QKeySequence(Qt::CTRL | Qt::Key_O)});
    key(act_save, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    key(act_exit, {QKeySequence(Qt::CTRL | Qt::Key_Q)});
    key(act_undo, {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    key(act_run, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    key(act_topscores, {QKeySequence(Qt::CTRL | Qt::Key_T)});
    key(act_info, {QKeySequence(Qt::CTRL | Qt::Key_I)});

    // Keys that are no command of the toolbar: actions of the window alone.
    const auto hidden = [this, &key](const char *name, QKeySequence k, auto handler) {
        auto *a = new QAction(QString::fromLatin1(name), this);
        a->setObjectName(QString::fromLatin1(name));
        key(a, {k});
        addAction(a);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    hidden("key_left", QKeySequence(Qt::Key_Left), [this] { FBoard.Step(TArrowKey::Left); });
    hidden("key_right", QKeySequence(Qt::Key_Right), [this] { FBoard.Step(TArrowKey::Right); });
    hidden("key_up", QKeySequence(Qt::Key_Up), [this] { FBoard.Step(TArrowKey::Up); });
    hidden("key_down", QKeySequence(Qt::Key_Down), [this] { FBoard.Step(TArrowKey::Down); });
    hidden("key_take", QKeySequence(Qt::Key_Space), [this] { FBoard.PressAtTarget(); });
    // The flag button's own command does nothing, as a click on it does: the
    // key opens the menu of its arrow, where the arrow keys and Return choose.
    FLanguageKey = hidden("key_language", QKeySequence(Qt::CTRL | Qt::Key_L), [this] { ToolButton23->showMenu(); });

    act_pause = new QAction(QIcon(QStringLiteral(":/icons/pause.svg")), QStringLiteral("Pause"), this);
    act_pause->setObjectName(QStringLiteral("act_pause"));
    act_pause->setToolTip(QStringLiteral("Pause"));
    act_pause->setCheckable(true);
    key(act_pause, {QKeySequence(Qt::Key_P)});
    addAction(act_pause);
    connect(act_pause, &QAction::triggered, this, [this](bool on) { FBoard.SetPaused(on); });
    ToolBar1->addAction(act_pause);
    if (auto *b = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(act_pause)))
        b->setMinimumSize(39, 39);
}

void TfmMain::ShowPaused(bool on)
{
    act_pause->setChecked(on);
    FCover->setGeometry(Scene->rect());
    FCover->setVisible(on);
}

void TfmMain::ShowFocusMark()
{
    FFocusMark->setGeometry(Scene->rect());
    FFocusMark->setVisible(Scene->hasFocus() && testAttribute(Qt::WA_KeyboardFocusChange));
    FFocusMark->raise();
}

bool TfmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Scene && event->type() == QEvent::Resize) {
        FCover->setGeometry(Scene->rect());
        FFocusMark->setGeometry(Scene->rect());
    }
    if (watched == Scene && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        ShowFocusMark();
    return QMainWindow::eventFilter(watched, event);
}

void TfmMain::changeEvent(QEvent *event)
{
    // A minimised game is not a running one.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        FBoard.SetPaused(true);
    if (event->type() == QEvent::WindowStateChange)
        FollowWindowState();
    QMainWindow::changeEvent(event);
}

void TfmMain::showEvent(QShowEvent *event)
{
    // The window is translated again at each show, tooltips with it.
    QMetaObject::invokeMethod(this, &TfmMain::AppendShortcuts, Qt::QueuedConnection);
    QMainWindow::showEvent(event);
}

void TfmMain::RetranslateInput()
{
    const auto text = [this](const char *key, const char *english) {
        const QString t = translator->ReadTranslation(QStringLiteral("TfmMain"), QString::fromLatin1(key));
        return t.isEmpty() ? QString::fromUtf8(english) : t;
    };
    static_cast<TPauseCover *>(FCover)->Text = text("PauseCover", "Paused");
    FCover->update();
    // What a screen reader says of the two parts that have no text of their own.
    Scene->setAccessibleName(text("SceneAccessibleName", "Game box"));
    Scene->setAccessibleDescription(
        text("SceneAccessibleDescription",
             "The 6 × 6 × 6 box in 3-D. The arrow keys move the target column, Space picks up or drops a cube, "
             "Return ends the turn."));
    progress->setAccessibleName(text("progressAccessibleName", "Time left in this turn"));
    progress->setAccessibleDescription(
        text("progressAccessibleDescription",
             "The share of the turn's time that is left, in percent. The turn ends when it reaches 0."));
    AppendShortcuts();
}

QKeySequence TfmMain::ShownKey(QAction *action) const
{
    return action == act_language ? FLanguageKey->shortcut() : action->shortcut();
}

void TfmMain::AppendShortcuts()
{
    for (QAction *a : actions())
        if (!ShownKey(a).isEmpty())
            a->setToolTip(WithShortcut(a, a->toolTip()));
}

QString TfmMain::WithShortcut(QAction *action, QString tip)
{
    // Translated again or not since the last time: never appended twice.
    const QString last = FAppended.value(action);
    if (!last.isEmpty() && tip.endsWith(last))
        tip.chop(last.size());
    const QString shown = QStringLiteral("(%1)").arg(ShownKey(action).toString(QKeySequence::NativeText));
    const QString suffix = tip.contains(shown) ? QString() : (tip.isEmpty() ? shown : QLatin1Char(' ') + shown);
    FAppended.insert(action, suffix);
    return tip + suffix;
}
