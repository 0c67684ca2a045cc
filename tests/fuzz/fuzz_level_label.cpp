// SPDX-License-Identifier: GPL-3.0-or-later
// Any text as the level label's format: the formatter agrees with a plain
// reading of the rules (one %s or %S takes the level, %% is a percent sign,
// anything else after % refuses the text and leaves the caption alone).
#include "i18n/kvFormat.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

std::optional<QString> Expected(const QString &format, int level)
{
    QString out;
    int arguments = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) != u'%') {
            out.append(format.at(i));
            continue;
        }
        const QChar next = i + 1 < format.size() ? format.at(i + 1) : QChar();
        ++i;
        if (next == u'%')
            out.append(u'%');
        else if ((next == u's' || next == u'S') && ++arguments == 1)
            out.append(QString::number(level));
        else
            return std::nullopt;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    int level = 1;
    if (size >= sizeof level) {
        std::memcpy(&level, data, sizeof level);
        data += sizeof level;
        size -= sizeof level;
    }
    const QString format = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString before = QStringLiteral("\x01unchanged");
    QString out = before;
    const bool ok = kv::FormatLevel(format, level, &out);
    const std::optional<QString> want = Expected(format, level);
    if (ok != want.has_value() || out != (ok ? *want : before))
        std::abort();
    if (kv::FormatLevel(format, level, nullptr) != ok) // no caption to write is no fault
        std::abort();
    return 0;
}
