// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/kvFormat.h"

namespace kv {

// Puts the level into a format in one pass, accepting "%%" and at most one "%s" or "%S". With
// level 7, "50%% %s" gives "50% 7"; a second "%s" or any other directive fails.
bool FormatLevel(const QString &format, int level, QString *out)
{
    QString result;
    result.reserve(format.size() + 10);
    bool argumentUsed = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            result += format[i];
            continue;
        }
        if (++i == format.size())
            return false;
        if (format[i] == u'%') {
            result += u'%';
        } else if ((format[i] == u's' || format[i] == u'S') && !argumentUsed) {
            result += QString::number(level);
            argumentUsed = true;
        } else {
            return false;
        }
    }
    // Written only on success, so a refused format leaves the caller's string alone; a null out
    // just checks the format.
    if (out)
        *out = result;
    return true;
}

} // namespace kv
