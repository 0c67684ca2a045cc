#include "app/unApplication.h"

#include <QMessageBox>

#include <exception>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Trilliqube"));
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        QMessageBox box(QMessageBox::NoIcon, applicationName(), QString::fromUtf8(e.what()), QMessageBox::Ok);
        box.exec();
    }
    return false;
}
