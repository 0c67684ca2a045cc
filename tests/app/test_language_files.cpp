// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped language files: each one must give every text the program asks
// for, keep the bytes the reader needs (CR LF, no byte-order mark), and have a
// help page of the same name.
#include "i18n/kvIniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>

namespace {

// Checks the .lng files of the source tree twice over: first as raw bytes, for the encoding mark
// and line ends, then through the ini reader, for their entries. Two tables of section and key
// pairs drive the second pass: a pair in Required must give some text, a pair in Forbidden must
// have no entry. A text that is not listed in Required is not missed here, so a new one needs its
// row.
const char *const Required[][2] = {
    {"Strings", "LanguageName"},
    {"Strings", "0"},
    {"Strings", "1"},
    {"Strings", "2"},
    {"Strings", "3"},
    {"Strings", "4"},
    {"Strings", "5"},
    {"Strings", "6"},
    {"Strings", "Locale"},
    {"Strings", "HelpNotAFile"},
    {"Strings", "HelpTooLarge"},
    {"TfmMain", "Self"},
    {"TfmMain", "act_new"},
    {"TfmMain", "act_open"},
    {"TfmMain", "act_save"},
    {"TfmMain", "act_run"},
    {"TfmMain", "act_undo"},
    {"TfmMain", "act_info"},
    {"TfmMain", "act_help"},
    {"TfmMain", "act_exit"},
    {"TfmMain", "act_language"},
    {"TfmMain", "act_topscores"},
    {"TfmMain", "lbTime"},
    {"TfmMain", "lbScore"},
    {"TfmMain", "lbHint"},
    {"TfmMain", "lbStartHint"},
    {"TfmMain", "SceneAccessibleName"},
    {"TfmMain", "SceneAccessibleDescription"},
    {"TfmMain", "progressAccessibleName"},
    {"TfmMain", "progressAccessibleDescription"},
    {"TfmTopScores", "Self"},
    {"TfmTopScores", "Button1"},
    {"TfmTopScores", "lvScores"},
    {"TfmEdName", "Self"},
    {"TfmEdName", "btOK"},
    {"TfmEdName", "edName"},
    {"TfmSplash", "btOK"},
    {"TfmSplash", "Label1"},
    {"TfmStatistics", "Self"},
    {"TfmStatistics", "lbPlayed"},
    {"TfmStatistics", "lbFinished"},
    {"TfmStatistics", "lbBestScore"},
    {"TfmStatistics", "lbAverageScore"},
    {"TfmStatistics", "lbTimePlayed"},
    {"TfmStatistics", "lbBestLevel"},
    {"TfmStatistics", "lbLinesPerGame"},
    {"TfmStatistics", "lbStreak"},
    {"TfmStatistics", "lbLines"},
    {"TfmStatistics", "lbBestStreak"},
    {"TfmStatistics", "lbLegendScore"},
    {"TfmStatistics", "lbLegendLevel"},
    {"TfmStatistics", "lbNoGames"},
    {"TfmStatistics", "btReset"},
    {"TfmStatistics", "btClose"},
    {"TfmStatistics", "msgReset"},
    {"TfmStatistics", "msgNotRecorded"},
    {"TfmStatistics", "msgDamaged"},
    {"TfmStatistics", "msgNewer"},
    {"TfmStatistics", "msgTooLarge"},
    {"TfmStatistics", "msgNotAFile"},
    {"TfmStatistics", "msgUnreadable"},
    {"TfmStatistics", "msgUnwritable"},
};
// Set by the program at run time: an entry would overwrite them at every show.
const char *const Forbidden[][2] = {
    {"TfmMain", "lbLevel"}, {"TfmMain", "lbDigiScore"},     {"TfmSplash", "lb_version"},
    {"TfmMain", "pop0"},    {"TfmStatistics", "lbProblem"}, {"TfmStatistics", "lbPlayedValue"},
};

} // namespace

TEST(LanguageFiles, EveryShippedFileIsCompleteAndReadable)
{
    const QDir dir(QStringLiteral(TRQ_SOURCE_DIR "/Language"));
    const QStringList files = dir.entryList({QStringLiteral("*.lng")}, QDir::Files);
    // Without a minimum, a wrong or empty folder would give no rounds of the loop and the test
    // would pass having checked nothing.
    ASSERT_GE(files.size(), 4);
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile raw(dir.filePath(name));
        // ASSERT leaves the whole test, so the files after an unreadable one go unchecked; the
        // EXPECT lines below carry on. Opening without QIODevice::Text keeps each CR for the
        // count.
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "a byte-order mark hides the first section";
        // Each CR LF pair holds one LF, so the counts differ as soon as one LF stands alone: 10
        // line feeds with 9 pairs fail.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "every line ends in CR LF";

        kv::TkvIniFile ini(dir.filePath(name), true);
        // The empty default makes a missing key fail in the same way as an empty text.
        for (const auto &key : Required)
            EXPECT_FALSE(ini.ReadText(key[0], key[1], "").empty()) << key[0] << "/" << key[1];
        // Here the default is a marker: getting it back shows that the key is absent.
        for (const auto &key : Forbidden)
            EXPECT_EQ(ini.ReadText(key[0], key[1], "<none>"), "<none>") << key[0] << "/" << key[1];

        const std::string level = ini.ReadText("Strings", "0", "");
        // Exactly one placeholder: "Level %s" passes, while a text with none or with two fails.
        EXPECT_EQ(QByteArray::fromStdString(level).count("%s"), 1) << "text 0 takes the level once";

        const QString language = QString::fromStdString(ini.ReadText("Strings", "LanguageName", ""));
        // The page is found by the LanguageName entry, not by the .lng file's own name: "English"
        // asks for help/English.html.
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(TRQ_SOURCE_DIR "/help/") + language + QStringLiteral(".html")))
            << "help page for " << language.toStdString();
    }
}
