// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unSplash.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QFont>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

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

QFont PixelFont(const char *family, int px, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(px);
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
// an empty one and add its buttons. OK, Enter and Escape close the box.
TfmSplash::TfmSplash(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmSplash"));
    setWindowTitle(QString());
    setFixedSize(302, 120);
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 1, 60, 120);

    const QFont linkFont = PixelFont("Sans Serif", 11, true);
    kvURLLabel2 = new TkvURLLabel(this);
    kvURLLabel2->setObjectName(QStringLiteral("kvURLLabel2"));
    // Wide enough for this project's addresses (longer than the box was drawn for).
    kvURLLabel2->setGeometry(62, 3, 237, 13);
    kvURLLabel2->URL = QString::fromLatin1(MakerWebHost);
    kvURLLabel2->setText(QStringLiteral("http://") + kvURLLabel2->URL);
    kvURLLabel2->setToolTip(kvURLLabel2->text());

    kvURLLabel1 = new TkvURLLabel(this);
    kvURLLabel1->setObjectName(QStringLiteral("kvURLLabel1"));
    kvURLLabel1->setGeometry(62, 19, 237, 13);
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
    }

    Label1 = new QLabel(QStringLiteral("Trilliqube"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText); // captions come from language files
    Label1->setGeometry(62, 41, 237, 44);
    Label1->setFont(PixelFont("Arial", 37, true));
    SetTextColor(Label1, QColor(255, 255, 0));

    lb_version = new QLabel(QStringLiteral("version"), this);
    lb_version->setObjectName(QStringLiteral("lb_version"));
    lb_version->setTextFormat(Qt::PlainText);
    lb_version->move(62, 92);
    lb_version->setFont(PixelFont("Arial", 12, true));
    SetTextColor(lb_version, QColor(255, 255, 0));
    lb_version->adjustSize();

    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setGeometry(224, 92, 75, 25);
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TfmSplash::showEvent(QShowEvent *event)
{
    // Drawn at the first showing: rendering the picture at start-up would
    // delay the main window, and most games never open this box.
    if (Image1->pixmap().isNull())
        Image1->setPixmap(QIcon(QStringLiteral(":/icons/logo.svg")).pixmap(QSize(60, 120)));
    QDialog::showEvent(event);
}
