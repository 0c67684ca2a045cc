// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/udEdName.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace {

// The panel sits above the name field; the field and the button keep their
// places relative to each other, one panel height lower.
constexpr int PanelHeight = 74;

// Captions come from language files: never read as rich text.
QLabel *PanelLabel(QFrame *panel, const char *name, const QString &text, QRect geometry, Qt::Alignment align)
{
    auto *label = new QLabel(text, panel);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// Fixed size: a title and a close button, nothing to maximise or minimise.
TfmEdName::TfmEdName(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName("fmEdName");
    setWindowTitle("Input your name");
    setFixedSize(227, 85 + PanelHeight);
    move(274, 237); // a fixed place on the screen, not centred

    pnGameOver = new QFrame(this);
    pnGameOver->setObjectName("pnGameOver");
    pnGameOver->setGeometry(8, 6, 211, PanelHeight - 8);
    pnGameOver->setFrameShape(QFrame::StyledPanel);
    pnGameOver->setFrameShadow(QFrame::Sunken);
    lbGameOver = PanelLabel(pnGameOver, "lbGameOver", QStringLiteral("Game over"), {4, 3, 203, 24}, Qt::AlignHCenter);
    QFont heading = lbGameOver->font();
    heading.setPixelSize(18);
    heading.setBold(true);
    lbGameOver->setFont(heading);
    lbScore = PanelLabel(pnGameOver, "lbScore", QStringLiteral("Score:"), {10, 28, 120, 17}, Qt::AlignLeft);
    lbLevel = PanelLabel(pnGameOver, "lbLevel", QStringLiteral("Level:"), {10, 45, 120, 17}, Qt::AlignLeft);
    lbScoreValue = PanelLabel(pnGameOver, "lbScoreValue", QString(), {130, 28, 71, 17}, Qt::AlignRight);
    lbLevelValue = PanelLabel(pnGameOver, "lbLevelValue", QString(), {130, 45, 71, 17}, Qt::AlignRight);
    QFont value = lbScoreValue->font();
    value.setBold(true);
    lbScoreValue->setFont(value);
    lbLevelValue->setFont(value);

    edName = new QLineEdit(this);
    edName->setObjectName("edName");
    edName->setGeometry(15, 8 + PanelHeight, 197, 32);
    QFont font("Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(21);
    edName->setFont(font);
    edName->setMaxLength(32767); // Qt's largest: no limit of our own
    edName->installEventFilter(this);

    btOK = new QPushButton("OK", this);
    btOK->setObjectName("btOK");
    btOK->setGeometry(76, 51 + PanelHeight, 75, 25);
    btOK->setAutoDefault(false);
    btOK->setDefault(false);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TfmEdName::ShowResult(int level, int score)
{
    lbScoreValue->setText(QString::number(score));
    lbLevelValue->setText(QString::number(level));
}

void TfmEdName::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FEnterDown = false;
    edName->setFocus();
    edName->selectAll();
}

bool TfmEdName::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edName && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeat comes as pairs of presses and releases: none of them counts.
        if (!key->isAutoRepeat() && IsEnter(key->key())) {
            if (event->type() == QEvent::KeyPress)
                FEnterDown = true;
            else if (std::exchange(FEnterDown, false))
                edNameKeyUp(key->key());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmEdName::edNameKeyUp(int key)
{
    if (IsEnter(key))
        btOK->click();
}
