// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own translations of its standard dialogs (file dialogs, message box
// buttons), switched with the game's language. Installing or removing them
// sends every widget a language-change event, so open dialogs follow at once.
#pragma once

#include <QString>

#include <memory>

class QTranslator;

namespace app {

class TQtLanguage {
public:
    TQtLanguage();
    ~TQtLanguage();
    TQtLanguage(const TQtLanguage &) = delete;
    TQtLanguage &operator=(const TQtLanguage &) = delete;

    // locale: a code such as "de" from the language file. Empty, unsafe as a
    // file name, or without Qt translations: Qt's built-in English. The
    // locale in place already changes nothing, and sends no event.
    void Switch(const QString &locale);

private:
    std::unique_ptr<QTranslator> FTranslator;
    QString FLocale; // of FTranslator
};

} // namespace app
