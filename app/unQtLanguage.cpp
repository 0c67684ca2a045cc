// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unQtLanguage.h"

#include "i18n/kvFileUtils.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

TQtLanguage::TQtLanguage() = default;

TQtLanguage::~TQtLanguage()
{
    if (FTranslator)
        QCoreApplication::removeTranslator(FTranslator.get());
}

void TQtLanguage::Switch(const QString &locale)
{
    // The event repaints every window whole: the start-up step applies the
    // language the windows were shown in once more.
    if (FTranslator && locale == FLocale)
        return;
    if (FTranslator) {
        QCoreApplication::removeTranslator(FTranslator.get());
        FTranslator.reset();
    }
    // The code comes from a language file and becomes part of a file name.
    if (locale.isEmpty() || !kv::IsSafeLanguageName(locale))
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    FTranslator = std::move(translator);
    FLocale = locale;
}

} // namespace app
