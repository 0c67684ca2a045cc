// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unSplash.h"

#include "storage/unFormLayout.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using app::MakerMail;
using app::MakerWebHost;
using app::TkvURLLabel;

namespace app {

TkvURLLabel::TkvURLLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    URL = QString::fromLatin1(MakerMail);
    setText(URL);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setMouseTracking(true);
    UpdateColor();
}

void TkvURLLabel::SetFlat(bool on)
{
    if (on == FFlat)
        return;
    FFlat = on;
    UpdateColor();
}

void TkvURLLabel::SetActiveColor(const QColor &c)
{
    if (c == FActiveColor)
        return;
    FActiveColor = c;
    UpdateColor();
}

void TkvURLLabel::SetPassiveColor(const QColor &c)
{
    if (c == FPassiveColor)
        return;
    FPassiveColor = c;
    UpdateColor();
}

void TkvURLLabel::UpdateColor()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, FFlat && FHover ? FActiveColor : FPassiveColor);
    setPalette(p);
}

QString TkvURLLabel::Target() const
{
    return (URL.contains(QLatin1Char('@')) ? QStringLiteral("mailto:") : QStringLiteral("http://")) + URL;
}

void TkvURLLabel::mouseMoveEvent(QMouseEvent *event)
{
    QLabel::mouseMoveEvent(event);
    if (!FHover && rect().contains(event->position().toPoint())) {
        FHover = true;
        UpdateColor();
    }
}

void TkvURLLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    if (!FHover) {
        FHover = true;
        UpdateColor();
    }
}

void TkvURLLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    if (FHover) {
        FHover = false;
        UpdateColor();
    }
}

void TkvURLLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled())
        QDesktopServices::openUrl(QUrl(Target()));
}

} // namespace app

namespace {

using storage::DesignPoints;
using storage::TDesignSized;

QFont DesignFont(const char *family, int px, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(DesignPoints(px));
    f.setBold(bold);
    return f;
}

void SetTextColor(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

} // namespace

// No title bar at all: the window manager would write the program's name into
// an empty one and add its buttons. OK, Enter and Escape close the box. The
// picture on the left, the texts on the right; the size is the layout's, the
// drawn one at the default font and larger where the texts need it.
TfmSplash::TfmSplash(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmSplash"));
    setWindowTitle(QString());
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // A pixel shorter than the picture: the box cuts its last row, as drawn.
    Image1->setFixedSize(60, 119);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const QFont linkFont = DesignFont("Sans Serif", 11, true);
    kvURLLabel2 = new TkvURLLabel(this);
    kvURLLabel2->setObjectName(QStringLiteral("kvURLLabel2"));
    kvURLLabel2->URL = QString::fromLatin1(MakerWebHost);
    kvURLLabel2->setText(QStringLiteral("http://") + kvURLLabel2->URL);
    kvURLLabel2->setToolTip(kvURLLabel2->text());

    kvURLLabel1 = new TkvURLLabel(this);
    kvURLLabel1->setObjectName(QStringLiteral("kvURLLabel1"));
    kvURLLabel1->URL = QString::fromLatin1(MakerMail);
    kvURLLabel1->setText(QStringLiteral("e-mail:") + kvURLLabel1->URL);
    kvURLLabel1->setToolTip(kvURLLabel1->URL);

    for (TkvURLLabel *l : {kvURLLabel2, kvURLLabel1}) {
        QFont f = linkFont;
        f.setUnderline(true);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
        l->SetActiveColor(QColor(0, 0, 255));
        l->SetPassiveColor(QColor(255, 255, 0));
        // Wide enough for this project's addresses (longer than the box was drawn for).
        l->setMinimumSize(237, 13);
    }

    Label1 = new QLabel(QStringLiteral("Trilliqube"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText); // captions come from language files
    Label1->setMinimumSize(237, 44);
    Label1->setFont(DesignFont("Arial", 37, true));
    SetTextColor(Label1, QColor(255, 255, 0));

    lb_version = new QLabel(QStringLiteral("version"), this);
    lb_version->setObjectName(QStringLiteral("lb_version"));
    lb_version->setTextFormat(Qt::PlainText);
    lb_version->setFont(DesignFont("Arial", 12, true));
    SetTextColor(lb_version, QColor(255, 255, 0));

    btOK = new TDesignSized<QPushButton>({75, 25}, QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 2, 0, 3);
    texts->setSpacing(0);
    texts->addWidget(kvURLLabel2);
    texts->addSpacing(3);
    texts->addWidget(kvURLLabel1);
    texts->addSpacing(9);
    texts->addWidget(Label1);
    texts->addSpacing(7);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(1); // the version line ends before the button
    bottom->addWidget(lb_version, 0, Qt::AlignTop);
    bottom->addStretch(1);
    bottom->addWidget(btOK);
    texts->addLayout(bottom);

    auto *row = new QHBoxLayout(this);
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->setContentsMargins(0, 1, 3, 0);
    row->setSpacing(2);
    row->addWidget(Image1, 0, Qt::AlignTop);
    row->addLayout(texts);
    // The window has its size before it is first shown, as one drawn at a fixed size would.
    row->activate();
}

void TfmSplash::showEvent(QShowEvent *event)
{
    // Drawn at the first showing: rendering the picture at start-up would
    // delay the main window, and most games never open this box.
    if (Image1->pixmap().isNull())
        Image1->setPixmap(QIcon(QStringLiteral(":/icons/logo.svg")).pixmap(QSize(60, 120)));
    QDialog::showEvent(event);
}
