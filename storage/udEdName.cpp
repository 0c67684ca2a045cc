#include "storage/udEdName.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

// Fixed size: a title and a close button, nothing to maximise or minimise.
TfmEdName::TfmEdName(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName("fmEdName");
    setWindowTitle("Input your name");
    setFixedSize(227, 85);
    move(274, 237); // a fixed place on the screen, not centred

    edName = new QLineEdit(this);
    edName->setObjectName("edName");
    edName->setGeometry(15, 8, 197, 32);
    QFont font("Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(21);
    edName->setFont(font);
    edName->setMaxLength(32767); // Qt's largest: no limit of our own
    edName->installEventFilter(this);

    btOK = new QPushButton("OK", this);
    btOK->setObjectName("btOK");
    btOK->setGeometry(76, 51, 75, 25);
    btOK->setAutoDefault(false);
    btOK->setDefault(false);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TfmEdName::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    edName->setFocus();
}

bool TfmEdName::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edName && event->type() == QEvent::KeyRelease)
        edNameKeyUp(static_cast<QKeyEvent *>(event)->key());
    return QDialog::eventFilter(watched, event);
}

void TfmEdName::edNameKeyUp(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        btOK->click();
}
