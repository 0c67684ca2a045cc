// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's sound, looks, full screen and pause on leaving: the
// effects follow the board controller's signals, the Mute button (M) with its
// volume slider, the Theme button's menu with the full screen switch (F11,
// Esc leaves), and the Pause button's menu with the pause when another
// program takes the focus. All four are kept in settings.ini's [Options].
#include "app/unMain.h"

#include "storage/unSettings.h"
#include "view/unScene.h"
#include "view/unTheme.h"

#include <QAction>
#include <QActionGroup>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

using app::TSoundEffect;
using view::ToQColor;
using view::TTheme;

namespace {

QString FromView(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

void SetRole(QWidget *w, QPalette::ColorRole role, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(role, color);
    w->setPalette(p);
}

// A button at the toolbar's end with its command and, under its arrow, a menu;
// as large as the others.
QToolButton *MenuButton(QToolBar *bar, const char *name, QAction *command, QMenu *menu)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(command);
    b->setMenu(menu);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    b->setIconSize(QSize(32, 32));
    b->setMinimumSize(39, 39);
    bar->addWidget(b);
    return b;
}

} // namespace

void TfmMain::CreateFeel()
{
    CreateSoundButton();
    CreateThemeButton();
    CreateFullScreen();
    CreateInactivePause();
    // The new buttons join Tab's round, left to right.
    ChainFocus();
}

void TfmMain::CreateSoundButton()
{
    QIcon icon(QStringLiteral(":/icons/sound.svg"));
    icon.addFile(QStringLiteral(":/icons/mute.svg"), QSize(), QIcon::Normal, QIcon::On);
    act_mute = new QAction(icon, QStringLiteral("Mute"), this);
    act_mute->setObjectName(QStringLiteral("act_mute"));
    act_mute->setToolTip(QStringLiteral("Sound off and on"));
    act_mute->setCheckable(true);
    act_mute->setShortcut(QKeySequence(Qt::Key_M));
    act_mute->setShortcutContext(Qt::WindowShortcut);
    addAction(act_mute);
    connect(act_mute, &QAction::toggled, this, [this](bool muted) {
        FSound->SetMuted(muted);
        PrepareSound();
    });

    // The volume: a slider in the menu of the button's arrow.
    popVolume = new QMenu(this);
    popVolume->setObjectName(QStringLiteral("popVolume"));
    auto *box = new QWidget(popVolume);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 4, 8, 4);
    auto *label = new QLabel(QStringLiteral("Volume"), box);
    label->setObjectName(QStringLiteral("lbVolume"));
    FVolumeSlider = new QSlider(Qt::Horizontal, box);
    FVolumeSlider->setObjectName(QStringLiteral("tbVolume"));
    FVolumeSlider->setRange(0, 100);
    FVolumeSlider->setPageStep(10);
    FVolumeSlider->setValue(FSound->Volume());
    FVolumeSlider->setMinimumWidth(120);
    label->setBuddy(FVolumeSlider);
    row->addWidget(label);
    row->addWidget(FVolumeSlider, 1);
    auto *slider = new QWidgetAction(popVolume);
    slider->setDefaultWidget(box);
    popVolume->addAction(slider);
    connect(FVolumeSlider, &QSlider::valueChanged, this, [this](int volume) {
        FSound->SetVolume(volume);
        PrepareSound();
    });
    // A short drop at the new level, so that the player hears it.
    connect(FVolumeSlider, &QSlider::sliderReleased, this, [this] { FSound->Play(TSoundEffect::Drop); });

    FMuteButton = MenuButton(ToolBar1, "ToolButtonMute", act_mute, popVolume);
}

void TfmMain::CreateThemeButton()
{
    act_theme = new QAction(QIcon(QStringLiteral(":/icons/theme.svg")), QStringLiteral("Theme"), this);
    act_theme->setObjectName(QStringLiteral("act_theme"));
    act_theme->setToolTip(QStringLiteral("Choose the look"));
    addAction(act_theme);
    popTheme = new QMenu(this);
    popTheme->setObjectName(QStringLiteral("popTheme"));
    popThemeGroup = new QActionGroup(this);
    popThemeGroup->setExclusive(true);
    for (const TTheme *theme : view::Themes) {
        const QString key = FromView(theme->Key);
        auto *item = new QAction(key, this);
        item->setObjectName(QStringLiteral("act_theme_") + key);
        item->setData(key);
        item->setCheckable(true);
        item->setChecked(theme == &view::ClassicTheme);
        popThemeGroup->addAction(item);
        popTheme->addAction(item);
        connect(item, &QAction::triggered, this, [this, theme] { ApplyTheme(*theme); });
    }
    // Clicking the button opens its menu, as its arrow does.
    connect(act_theme, &QAction::triggered, this, [this] { FThemeButton->showMenu(); });

    FThemeButton = MenuButton(ToolBar1, "ToolButtonTheme", act_theme, popTheme);
}

void TfmMain::ApplyTheme(const TTheme &theme)
{
    for (QAction *item : popThemeGroup->actions())
        if (item->data().toString() == FromView(theme.Key))
            item->setChecked(true);
    Scene->SetTheme(theme);
    const view::TPanelColors &c = theme.Panel;
    SetRole(Panel1, QPalette::Window, ToQColor(c.Background));
    for (QLabel *caption : {lbScore, lbTime, lbLevel})
        SetRole(caption, QPalette::WindowText, ToQColor(c.Caption));
    SetRole(lbDigiScore, QPalette::WindowText, ToQColor(c.Score));
    for (QLabel *hint : {lbHint, lbStartHint})
        SetRole(hint, QPalette::WindowText, ToQColor(c.Hint));
    SetRole(progress, QPalette::Highlight, ToQColor(c.Progress));
    SetRole(FCover, QPalette::Window, ToQColor(theme.Cover.Fill, theme.Cover.FillAlpha));
    SetRole(FCover, QPalette::WindowText, ToQColor(theme.Cover.Text));
    // The toolbar keeps the desktop's colours in the classic look; the
    // others carry their background up to it, with light text on it.
    if (&theme == &view::ClassicTheme) {
        ToolBar1->setAutoFillBackground(false);
        ToolBar1->setPalette(QPalette());
    } else {
        QPalette bar = ToolBar1->palette();
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
            bar.setColor(role, ToQColor(c.Background));
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
            bar.setColor(role, ToQColor(c.Hint));
        ToolBar1->setPalette(bar);
        ToolBar1->setAutoFillBackground(true);
    }
}

void TfmMain::CreateFullScreen()
{
    act_fullscreen = new QAction(QStringLiteral("Full screen"), this);
    act_fullscreen->setObjectName(QStringLiteral("act_fullscreen"));
    act_fullscreen->setCheckable(true);
    act_fullscreen->setShortcut(QKeySequence(Qt::Key_F11));
    act_fullscreen->setShortcutContext(Qt::WindowShortcut);
    addAction(act_fullscreen);
    connect(act_fullscreen, &QAction::triggered, this, &TfmMain::SetFullScreen);
    popTheme->addSeparator();
    popTheme->addAction(act_fullscreen);
    // A way of drawing, as the themes are: in their menu, not on the toolbar,
    // which has no room left in the smallest window.
    popTheme->addAction(act_reducemotion);

    // Esc leaves full screen; windowed, the key stays free for everything else.
    FLeaveFullScreen = new QAction(QStringLiteral("key_leavefullscreen"), this);
    FLeaveFullScreen->setObjectName(QStringLiteral("key_leavefullscreen"));
    FLeaveFullScreen->setShortcut(QKeySequence(Qt::Key_Escape));
    FLeaveFullScreen->setShortcutContext(Qt::WindowShortcut);
    FLeaveFullScreen->setEnabled(false);
    addAction(FLeaveFullScreen);
    connect(FLeaveFullScreen, &QAction::triggered, this, [this] { SetFullScreen(false); });
}

void TfmMain::SetFullScreen(bool on)
{
    if (on == isFullScreen())
        return;
    if (on) {
        // settings.ini keeps the windowed placement, whatever the window is at close.
        FWindowedFrame = frameGeometry();
        FWindowedSize = size();
        FWindowedMaximized = isMaximized();
        // A window manager gives a full screen window the screen; without one
        // (a bare X session) the window would only say that it is full
        // screen. The size goes first: setting it drops the full screen state.
        if (const QScreen *sc = screen())
            setGeometry(sc->geometry());
        showFullScreen();
    } else if (FWindowedMaximized) {
        showMaximized();
    } else {
        showNormal();
        // Back where it was, also where no window manager restores it.
        resize(FWindowedSize);
        move(FWindowedFrame.topLeft());
    }
}

void TfmMain::FollowWindowState()
{
    if (!act_fullscreen)
        return;
    act_fullscreen->setChecked(isFullScreen());
    FLeaveFullScreen->setEnabled(isFullScreen());
}

void TfmMain::CreateInactivePause()
{
    act_pauseinactive = new QAction(QStringLiteral("Pause when the window is left"), this);
    act_pauseinactive->setObjectName(QStringLiteral("act_pauseinactive"));
    act_pauseinactive->setCheckable(true);
    act_pauseinactive->setChecked(true);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("popPause"));
    menu->addAction(act_pauseinactive);
    if (auto *button = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(act_pause))) {
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // Another program took the focus. The game's own dialogs and the help
    // window keep the application active: the clock runs on under them, as it
    // always has. A moment's grace lets the focus pass between two of the
    // game's windows, which the window system may show as none for a moment.
    FInactiveTimer.setSingleShot(true);
    FInactiveTimer.setInterval(300);
    connect(&FInactiveTimer, &QTimer::timeout, this, [this] {
        if (QGuiApplication::applicationState() != Qt::ApplicationActive && act_pauseinactive->isChecked() &&
            !FClosing && FBoard.Game().Running() && !FBoard.Paused())
            FBoard.SetPaused(true);
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            FInactiveTimer.stop();
        else if (!FInactiveTimer.isActive())
            FInactiveTimer.start();
    });
}

void TfmMain::ConnectSound()
{
    using app::TBoardController;
    const auto play = [this](TSoundEffect effect) { return [this, effect] { FSound->Play(effect); }; };
    connect(&FBoard, &TBoardController::pickedUp, this, play(TSoundEffect::PickUp));
    connect(&FBoard, &TBoardController::dropped, this, play(TSoundEffect::Drop));
    connect(&FBoard, &TBoardController::removalWave, this,
            [this](int wave) { FSound->Play(TSoundEffect::Removal, wave); });
    connect(&FBoard, &TBoardController::levelUp, this, play(TSoundEffect::LevelUp));
    connect(&FBoard, &TBoardController::timeUp, this, play(TSoundEffect::TimeUp));
    // Made before the window's own handler, which opens the name dialog:
    // the effect plays as the game ends, not after the dialogs.
    connect(&FBoard, &TBoardController::gameFinished, this, play(TSoundEffect::GameOver));
    // The module loads once the window is on the screen, never before its first frame.
    connect(Scene, &QOpenGLWidget::frameSwapped, this, [this] {
        if (FDrawn)
            return;
        FDrawn = true;
        PrepareSound();
    });
}

void TfmMain::PrepareSound()
{
    // A player who keeps the game muted never loads the sound system.
    if (!FDrawn || !FSettingsRead || FSound->Muted() || FSound->Volume() == 0)
        return;
    QTimer::singleShot(0, this, [this] { FSound->Prepare(); });
}

void TfmMain::ApplyFeelSettings(const storage::TSettings &s)
{
    act_mute->setChecked(s.Muted);
    FSound->SetMuted(s.Muted);
    FVolumeSlider->setValue(s.Volume);
    FSound->SetVolume(s.Volume);
    ApplyTheme(view::ThemeByKey(s.Theme));
    act_pauseinactive->setChecked(s.PauseWhenInactive);
}

void TfmMain::StoreFeelSettings(storage::TSettings &s) const
{
    s.Muted = act_mute->isChecked();
    s.Volume = FVolumeSlider->value();
    s.Theme = std::string(Scene->Theme().Key);
    s.PauseWhenInactive = act_pauseinactive->isChecked();
    if (isFullScreen() && FWindowedSize.isValid()) {
        s.WindowWidth = FWindowedSize.width();
        s.WindowHeight = FWindowedSize.height();
        s.WindowTop = FWindowedFrame.top();
        s.WindowLeft = FWindowedFrame.left();
        s.WindowState = FWindowedMaximized ? 1 : 0;
    }
}
