// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unApplication.h"

#include <QMessageBox>

#include <exception>

namespace app {

void ShowPlainMessage(const QString &text, QWidget *parent)
{
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Trilliqube"));
    // Lets the desktop match the window with its menu entry and icon.
    setDesktopFileName(QStringLiteral(TRQ_APP_ID));
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowPlainMessage(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace app
