// SPDX-License-Identifier: GPL-3.0-or-later
// The application: an error raised in any handler is shown to the player in a
// message box, and the rest of that handler does not run; no exception crosses Qt.
#pragma once

#include <QApplication>

class QWidget;

namespace app {

// A modal message with the program's title and one OK button. The text is
// always plain: it may come from a language file, settings or a saved game, and
// rich text would make Qt open whatever file an image tag names.
void ShowPlainMessage(const QString &text, QWidget *parent = nullptr);

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace app
