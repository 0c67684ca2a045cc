// The application: an error raised in any handler is shown to the player in a
// message box, and the rest of that handler does not run; no exception crosses Qt.
#pragma once

#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
