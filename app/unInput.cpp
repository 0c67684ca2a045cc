// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unInput.h"

#include "app/unMain.h"
#include "i18n/kvTranslator.h"
#include "view/unScene.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

using game::SteerByKey;
using game::TArrowKey;
using game::TCellRef;
using game::TGame;
using game::TMoves;
using game::TTimer;
using view::TScene;

namespace app {

namespace {

// Laid over the viewer while paused: dark enough that the board cannot be
// studied, so that a pause is no free thinking time.
class TPauseCover : public QWidget {
public:
    explicit TPauseCover(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("PauseCover"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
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

} // namespace

TInput::TInput(TfmMain &main, TGame &game, TMoves &moves, TTimer &flashTimer)
    : QObject(&main), FMain(main), FGame(game), FMoves(moves), FFlash(flashTimer)
{
    CreateKeys();

    lbHint = new QLabel(QStringLiteral("Click a cube to pick it up, click again to drop it"), main.Panel1);
    lbHint->setObjectName(QStringLiteral("lbHint"));
    lbHint->setTextFormat(Qt::PlainText);
    lbHint->setWordWrap(true);
    lbHint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lbHint->setGeometry(5, 212, 125, 80);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    lbHint->setFont(f);
    QPalette pal = lbHint->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    lbHint->setPalette(pal);

    FCover = new TPauseCover(main.Scene);
    main.Scene->installEventFilter(this);
    main.installEventFilter(this);

    connect(main.Scene, &TScene::ctrlClicked, this, &TInput::Press);
    connect(main.Scene, &TScene::clicked, this, &TInput::Press);
    connect(main.translator, &kv::TkvTranslator::OnSetLanguage, this, &TInput::Retranslate);
    Retranslate();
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

    // Keys that are no command of the toolbar: actions of the window alone.
    const auto hidden = [this, &key](const char *name, Qt::Key k, auto handler) {
        auto *a = new QAction(QString::fromLatin1(name), &FMain);
        a->setObjectName(QString::fromLatin1(name));
        key(a, {QKeySequence(k)});
        FMain.addAction(a);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    hidden("key_left", Qt::Key_Left, [this] { Step(TArrowKey::Left); });
    hidden("key_right", Qt::Key_Right, [this] { Step(TArrowKey::Right); });
    hidden("key_up", Qt::Key_Up, [this] { Step(TArrowKey::Up); });
    hidden("key_down", Qt::Key_Down, [this] { Step(TArrowKey::Down); });
    hidden("key_take", Qt::Key_Space, [this] { Press(FMoves.TargetTop()); });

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
    if (!before && FGame.MoveDone)
        lbHint->hide();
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

bool TInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FMain.Scene && event->type() == QEvent::Resize)
        FCover->setGeometry(FMain.Scene->rect());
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
    const QString paused = FMain.translator->ReadTranslation(QStringLiteral("TfmMain"), QStringLiteral("PauseCover"));
    static_cast<TPauseCover *>(FCover)->Text = paused.isEmpty() ? QStringLiteral("Paused") : paused;
    FCover->update();
    AppendShortcuts();
}

void TInput::AppendShortcuts()
{
    for (QAction *a : FMain.actions()) {
        const QKeySequence k = a->shortcut();
        if (k.isEmpty())
            continue;
        QString tip = a->toolTip();
        // Translated again or not since the last time: never appended twice.
        const QString last = FAppended.value(a);
        if (!last.isEmpty() && tip.endsWith(last))
            tip.chop(last.size());
        const QString shown = QStringLiteral("(%1)").arg(k.toString(QKeySequence::NativeText));
        const QString suffix = tip.contains(shown) ? QString() : QLatin1Char(' ') + shown;
        a->setToolTip(tip + suffix);
        FAppended.insert(a, suffix);
    }
}

} // namespace app
