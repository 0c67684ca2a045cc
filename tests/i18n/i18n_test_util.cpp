/*
 * Reads and writes whole files byte for byte for the localization tests. An unreadable file gives
 * "<missing>", so comparisons fail visibly, and a failed write or temporary folder is reported at
 * once.
 */
#include "tests/i18n/i18n_test_util.h"

#include <QFile>
#include <gtest/gtest.h>

namespace i18ntest {

void WriteBytes(const QString &path, const std::string &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

std::string ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

TempFolder::TempFolder()
{
    EXPECT_TRUE(dir_.isValid());
}

} // namespace i18ntest
