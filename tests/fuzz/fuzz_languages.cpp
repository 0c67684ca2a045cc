// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of language files with any content, then switches by name or by
// index. The input is parts parted by a line "@@": first the switches (one a
// line, "#N" for the N-th listed language), then the files, in the order of
// FileNames. Checked: the listing holds each declared name once, sorted
// without regard to case; a switch to a listed name takes the texts of the
// first file (by file name) that declares it and fires once; any other
// switch changes nothing and fires nothing.
#include "fuzz_folder.h"
#include "i18n/kvIniFile.h"
#include "i18n/kvTranslator.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Upper and lower case, a folder and files that are no language files.
const char *const FileNames[] = {"a.lng", "B.LNG", "b2.lng", "c.lng.bak", "d.Lng", "e.txt", "f.lng", "dir.lng/"};

void CheckAt(bool ok, int line)
{
    if (!ok) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        std::abort();
    }
}
#define TRQ_CHECK(ok) CheckAt((ok), __LINE__)

std::vector<std::string> Split(const std::string &text, const std::string &by)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(by, from)) != std::string::npos; from = at + by.size())
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

QString Utf8(const std::string &bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

std::string Crlf(std::string text)
{
    for (std::size_t at = 0; (at = text.find("||", at)) != std::string::npos; at += 2)
        text.replace(at, 2, "\r\n");
    return text;
}

struct TFile {
    QString path;
    QString name; // its LanguageName
};

struct TWatch {
    int fired = 0;
    QString lang;
    int index = -2;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static kv::TkvTranslator translator;
    static TWatch watch;
    static bool connected = [] {
        QObject::connect(&translator, &kv::TkvTranslator::OnSetLanguage, [](const QString &lang, int index) {
            ++watch.fired;
            watch.lang = lang;
            watch.index = index;
        });
        return true;
    }();
    (void)connected;

    const QString folder = QString::fromStdString(FuzzFolder("fuzz-languages")) + QStringLiteral("/Language");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const std::vector<std::string> parts = Split(std::string(reinterpret_cast<const char *>(data), size), "\n@@\n");
    std::vector<TFile> files; // the language files, sorted by file name as the listing reads them
    for (std::size_t i = 1; i < parts.size() && i <= std::size(FileNames); ++i) {
        const QString name = QString::fromLatin1(FileNames[i - 1]);
        const QString path = folder + QLatin1Char('/') + name;
        if (name.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
            continue;
        }
        {
            QFile f(path);
            TRQ_CHECK(f.open(QIODevice::WriteOnly));
            TRQ_CHECK(f.write(parts[i].data(), qint64(parts[i].size())) == qint64(parts[i].size()));
        }
        if (name.endsWith(QLatin1String(".lng"), Qt::CaseInsensitive))
            files.push_back({path, Utf8(kv::TkvIniFile(path, true).ReadText("Strings", "LanguageName", {}))});
    }
    std::sort(files.begin(), files.end(), [](const TFile &a, const TFile &b) {
        return QFileInfo(a.path).fileName() < QFileInfo(b.path).fileName();
    });

    translator.SetDirectory(folder);
    translator.ListLanguages();
    const QStringList list = translator.LanguageList();
    for (qsizetype i = 0; i < list.size(); ++i) {
        TRQ_CHECK(!list[i].isEmpty());
        TRQ_CHECK(i == 0 || list[i - 1].compare(list[i], Qt::CaseInsensitive) < 0);
        TRQ_CHECK(std::any_of(files.begin(), files.end(),
                          [&](const TFile &f) { return f.name.compare(list[i], Qt::CaseInsensitive) == 0; }));
    }
    for (const TFile &f : files)
        TRQ_CHECK(f.name.isEmpty() || list.contains(f.name, Qt::CaseInsensitive));

    for (const std::string &line : Split(parts[0], "\n")) {
        QString name = Utf8(line);
        const QString langBefore = translator.CurrentLanguage();
        const int indexBefore = translator.LanguageIndex();
        const int firedBefore = watch.fired;
        if (line.size() > 1 && line[0] == '#') {
            const int index = std::atoi(line.c_str() + 1);
            translator.SetLanguageIndex(index);
            name = index >= 0 && index < list.size() ? list[index] : QString();
        } else {
            translator.SetLanguage(name);
        }
        const auto listed = std::find_if(list.begin(), list.end(),
                                         [&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
        if (name.isEmpty() || listed == list.end()) {
            TRQ_CHECK(translator.CurrentLanguage() == langBefore && translator.LanguageIndex() == indexBefore &&
                  watch.fired == firedBefore);
            continue;
        }
        const int index = int(listed - list.begin());
        TRQ_CHECK(translator.CurrentLanguage() == name && translator.LanguageIndex() == index);
        TRQ_CHECK(watch.fired == firedBefore + 1 && watch.lang == name && watch.index == index);
        const auto served = std::find_if(files.begin(), files.end(), [&](const TFile &f) {
            return f.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        kv::TkvIniFile source(served->path, true);
        for (int n = 0; n < 4; ++n)
            TRQ_CHECK(translator.GetString(n) == Utf8(Crlf(source.ReadText("Strings", std::to_string(n), {}))));
    }
    return 0;
}
