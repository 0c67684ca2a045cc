// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/udEdName.h"

#include "storage/unFormLayout.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

using storage::DesignPoints;
using storage::Inside;
using storage::TDesignSized;

// Captions come from language files: never read as rich text. Each label is
// at least as large as it was drawn and grows with its text.
QLabel *PanelLabel(QFrame *panel, const char *name, const QString &text, QSize design, Qt::Alignment align)
{
    auto *label = new QLabel(text, panel);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setMinimumSize(design);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// A title and a close button, nothing to maximise or minimise. The size is
// the layout's: the drawn one at the default font, larger where texts need it.
TfmEdName::TfmEdName(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName("fmEdName");
    setWindowTitle("Input your name");
    move(274, 237); // a fixed place on the screen, not centred

    // The game-over panel above the name field: the heading, then the score
    // and the level, captions left and values right.
    pnGameOver = new QFrame(this);
    pnGameOver->setObjectName("pnGameOver");
    pnGameOver->setFrameShape(QFrame::StyledPanel);
    pnGameOver->setFrameShadow(QFrame::Sunken);
    lbGameOver = PanelLabel(pnGameOver, "lbGameOver", QStringLiteral("Game over"), {0, 24}, Qt::AlignHCenter);
    QFont heading = lbGameOver->font();
    heading.setPointSizeF(DesignPoints(18));
    heading.setBold(true);
    lbGameOver->setFont(heading);
    lbScore = PanelLabel(pnGameOver, "lbScore", QStringLiteral("Score:"), {120, 17}, Qt::AlignLeft);
    lbLevel = PanelLabel(pnGameOver, "lbLevel", QStringLiteral("Level:"), {120, 17}, Qt::AlignLeft);
    lbScoreValue = PanelLabel(pnGameOver, "lbScoreValue", QString(), {71, 17}, Qt::AlignRight);
    lbLevelValue = PanelLabel(pnGameOver, "lbLevelValue", QString(), {71, 17}, Qt::AlignRight);
    QFont value = lbScoreValue->font();
    value.setBold(true);
    lbScoreValue->setFont(value);
    lbLevelValue->setFont(value);
    auto *result = new QGridLayout(pnGameOver);
    result->setContentsMargins(Inside(*pnGameOver, {10, 3, 10, 4}));
    result->setSpacing(0);
    result->addWidget(lbGameOver, 0, 0, 1, 2);
    result->setRowMinimumHeight(1, 1);
    result->addWidget(lbScore, 2, 0);
    result->addWidget(lbScoreValue, 2, 1);
    result->addWidget(lbLevel, 3, 0);
    result->addWidget(lbLevelValue, 3, 1);

    edName = new TDesignSized<QLineEdit>({197, 32}, this);
    edName->setObjectName("edName");
    QFont font("Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(DesignPoints(21));
    edName->setFont(font);
    edName->setMaxLength(32767); // Qt's largest: no limit of our own
    edName->installEventFilter(this);

    btOK = new TDesignSized<QPushButton>({75, 25}, "OK", this);
    btOK->setObjectName("btOK");
    btOK->setAutoDefault(false);
    btOK->setDefault(false);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->setContentsMargins(8, 6, 8, 9);
    column->setSpacing(0);
    column->addWidget(pnGameOver);
    column->addSpacing(10);
    auto *field = new QHBoxLayout;
    field->setContentsMargins(7, 0, 7, 0);
    field->addWidget(edName);
    column->addLayout(field);
    column->addSpacing(11);
    column->addWidget(btOK, 0, Qt::AlignHCenter);
    // The window has its size before it is first shown, as one drawn at a fixed size would.
    column->activate();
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
