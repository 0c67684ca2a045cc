#pragma once
// Real files in a temporary folder for the localization tests.

#include <QString>
#include <QTemporaryDir>
#include <ostream>
#include <string>

// Readable QStrings in GoogleTest's failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace i18ntest {

void WriteBytes(const QString &path, const std::string &bytes);
std::string ReadBytes(const QString &path);

// A fresh temporary folder; Path("x") names a file in it.
class TempFolder {
public:
    TempFolder();
    QString Path(const QString &name) const { return dir_.filePath(name); }
    QString Root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

} // namespace i18ntest
