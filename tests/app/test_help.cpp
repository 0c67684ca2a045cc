// SPDX-License-Identifier: GPL-3.0-or-later
// The help: the program's own help window with hostile pages (the game must
// keep answering), the shipped pages as that window shows them, its links, its
// place and its keys; and the pages naming every key and command the game has.
#include "app/unHelpPage.h"
#include "app/unMain.h"
#include "i18n/kvTranslator.h"
#include "tests/support/modal.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include <sys/stat.h>

using app::RebuildHelpPage;
using app::THelpPage;

namespace {

namespace fs = std::filesystem;

// --- the rebuilt page ------------------------------------------------------------

TEST(HelpPage, KeepsTheTextAndStructureAndDropsWhatCouldStallTheLayout)
{
    // None of the tags is closed, so each table opens inside the cell before it and the page ends
    // up three tables deep.
    const std::string deepTables = [] {
        std::string s;
        for (int i = 0; i < 3; ++i)
            s += "<table><tr><td>";
        return s + "x";
    }();
    // 5,000 headings of ten characters make about 50 KB, half the one-line page of 100 KB that the
    // window test below expects to be shown. The number of blocks decides here, not the size.
    const std::string manyHeadings = [] {
        std::string s;
        for (int i = 0; i < 5000; ++i)
            s += "<h2>x</h2>";
        return s;
    }();
    // Both lists are looked up as plain substrings of the rebuilt page, so a kept string that
    // spans several tags also proves their order and that nothing stands between them. In the case
    // of long runs, 200 x get breaks after 64, 128 and 192, which leaves 8; the next break then
    // falls after 56 y, since 8 + 56 = 64. The count thus carries on through the <b> tag. Refused
    // pages have empty lists, so only their flag is checked.
    const struct {
        const char *what;
        std::string page;
        bool ok;
        std::vector<std::string> kept, dropped;
    } cases[] = {
        {"structure, links and anchors",
         "<title>T &amp; T</title><h2 id=\"goal\">Goal</h2><p class=\"note\">a <kbd>Ctrl</kbd>+<b>b</b><br>"
         "<a href=\"#goal\">go</a><ul><li>one<li>two</ul><table><tr><td class=\"num\">1<td>2</table>",
         true,
         {"<h2 id=\"goal\">Goal</h2>", "<p class=\"note\">a <kbd>Ctrl</kbd>+<b>b</b><br>", "<a href=\"#goal\">go</a>",
          "<li>one</li><li>two</li>", "<td class=\"num\">1</td><td>2</td>", "<title>T &amp; T</title>"},
         {}},
        {"styles, scripts and sizes",
         "<style>p { background: url(/dev/zero) }</style><link rel=\"stylesheet\" href=\"x.css\">"
         "<script>s()</script><p style=\"padding: 100000000px\" align=\"right\">x</p>"
         "<table cellpadding=\"100000000\" border=\"9999\"><tr><td colspan=\"10000\" width=\"1e9\">y</td></tr></table>"
         "<font size=\"100\">z</font><img src=\"a.png\" width=\"99999\" height=\"7\">",
         true,
         {"<p>x</p>", "<td>y</td>", "z", "<img src=\"a.png\" width=\"1024\" height=\"7\">"},
         {"url(", "x.css", "s()", "padding", "align", "100000000", "9999", "colspan", "1e9", "font"}},
        {"an inline picture becomes an image without its text",
         "<h3>Lines</h3><svg class=\"fig\" width=\"180\" height=\"130\"><text x=\"1\" y=\"9\" "
         "font-size=\"13\">364</text>"
         "</svg><p>after</p>",
         true,
         {"<h3>Lines</h3><img src=\"helpsvg:0\" width=\"180\" height=\"130\" class=\"fig\"><p>after</p>"},
         {"364"}},
        {"a picture that names another file is dropped, text and all",
         "<svg width=\"9\" height=\"9\"><image href=\"/dev/zero\"/><text>364</text></svg><p>after</p>",
         true,
         {"<p>after</p>"},
         {"364", "img", "zero"}},
        {"a run without a break gets one every 64 characters",
         "<p>" + std::string(200, 'x') + "<b>" + std::string(100, 'y') + "</b></p>",
         true,
         {std::string(64, 'x') + "\u200B" + std::string(64, 'x') + "\u200B",
          std::string(8, 'x') + "<b>" + std::string(56, 'y') + "\u200B"},
         {std::string(65, 'x')}},
        {"marks on one letter: four at most, also as references",
         "a\u0301\u0301\u0301\u0301\u0301\u0301 b&#x301;&#x301;&#x301;&#x301;&#x301;",
         true,
         {"a\u0301\u0301\u0301\u0301 b\u0301\u0301\u0301\u0301</body>"},
         {"\u0301\u0301\u0301\u0301\u0301"}},
        {"tables three deep", deepTables, false, {}, {}},
        {"5,000 headings", manyHeadings, false, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const THelpPage page = RebuildHelpPage(QByteArray::fromStdString(c.page));
        EXPECT_EQ(page.ok, c.ok);
        for (const std::string &s : c.kept)
            EXPECT_TRUE(page.html.contains(QString::fromStdString(s))) << s << "\nin " << page.html.toStdString();
        // A dropped string may not occur anywhere, neither in a tag nor as text, so it has to be
        // one that the kept parts of its case don't contain.
        for (const std::string &s : c.dropped)
            EXPECT_FALSE(page.html.contains(QString::fromStdString(s))) << s << "\nin " << page.html.toStdString();
    }
}

// --- the program with its help window -----------------------------------------------

// A desktop that knows no program for HTML pages: F1 shows the page in the
// program's own window.
class NoDesktopBrowser {
public:
    // Must run before the main window exists, so that the window starts in the changed
    // environment. HelpProgram sees to that by the order of its members.
    NoDesktopBrowser()
    {
        for (const char *v : Vars) {
            // Appended in the order of Vars, because the destructor finds the old value by the
            // same index.
            FSaved.append(qgetenv(v));
            // The XDG variables name folders and get the empty one. BROWSER names a program, so it
            // gets an empty value instead.
            qputenv(v, std::string_view(v) == "BROWSER" ? QByteArray() : FEmpty.Root().toUtf8());
        }
    }
    ~NoDesktopBrowser()
    {
        for (int i = 0; i < int(std::size(Vars)); ++i)
            qputenv(Vars[i], FSaved[i]);
    }

private:
    // Constructor and destructor both walk this array, so a variable added here is saved, replaced
    // and put back without further changes.
    static constexpr const char *Vars[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                           "BROWSER"};
    // Has to last as long as the variables point to it; it is removed only after the destructor's
    // body has put the old values back.
    trqtest::TTempDir FEmpty;
    QList<QByteArray> FSaved;
};

// The main window in a program folder of its own, with the shipped language
// files and help pages.
class HelpProgram {
public:
    // Copies the folders first and creates the window afterwards, so the program finds its
    // languages and pages at start. The tests can overwrite or delete pages in the copy without
    // touching the source tree.
    HelpProgram()
    {
        for (const char *folder : {"Language", "help"})
            fs::copy(fs::path(TRQ_SOURCE_DIR) / folder, dir.Path() / folder, fs::copy_options::recursive);
        main = std::make_unique<TfmMain>(dir.Root());
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get(), trqtest::WaitMs));
        // Being exposed is not enough: keys are sent only once the start-up work is no longer
        // pending.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !main->StartUpPending(); }, trqtest::WaitMs));
    }
    ~HelpProgram() { main->close(); }

    // PressF1 compares the window's source with this path, so a test should build the page's name
    // here and nowhere else.
    QString Help(const QString &name) const { return dir.Path(QStringLiteral("help/") + name); }
    // This is the translator of the running window, not a copy: SetLanguage on it changes the page
    // that F1 opens and the captions of the toolbar.
    kv::TkvTranslator &Translator() const { return main->Translator(); }

    // F1 as the player presses it; the help window once it shows page.
    QTextBrowser *PressF1(const QString &page)
    {
        // After an earlier call the help window may still be the active one, so the main window is
        // brought back before the key is sent.
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get(), trqtest::WaitMs));
        QTest::keyClick(main.get(), Qt::Key_F1);
        QTextBrowser *viewer = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Looked up anew in each round, since the help window need not exist before the
                // first F1. The comparison of the source keeps a window that still shows another
                // page from ending the wait.
                viewer = main->findChild<QTextBrowser *>(QStringLiteral("HelpBrowser"));
                return viewer && viewer->isVisible() && viewer->source() == QUrl::fromLocalFile(page);
            },
            trqtest::WaitMs));
        // May be null when the wait ran out. The expectation above only records the failure, so
        // callers check the pointer before they use it.
        return viewer;
    }

    // The order of these members matters. The environment is changed before the window is created,
    // and on destruction the window goes first, then its folder, and the environment is restored
    // last.
    NoDesktopBrowser desktop;
    trqtest::TTempDir dir;
    std::unique_ptr<TfmMain> main;
};

// Ends the test run when the main thread stops answering for longer than the
// deadline: a timer of the main thread ticks, a thread of its own waits for
// each tick. (A game stalled in a read of a fifo would otherwise wait for ever.)
class Answering {
public:
    // Has to be created in the main thread: the timer belongs to the thread that makes it and
    // ticks only while that thread handles events. That is what turns a missing tick into a sign
    // of a stall.
    explicit Answering(const std::string &what, std::chrono::seconds deadline = std::chrono::seconds(5))
        : FWhat(what), FDeadline(deadline)
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const std::lock_guard lock(FMutex);
            ++FTicks;
            FChanged.notify_all();
        });
        // Ten ticks a second against a deadline of five seconds: about fifty ticks in a row have
        // to be missing before the run is ended, so a short delay does no harm.
        FTimer.start(100);
        // Started last, when the timer runs and the state that Watch reads is set up.
        FWatcher = std::thread([this] { Watch(); });
    }
    ~Answering()
    {
        {
            // The lock has a block of its own because it must be released before join: Watch needs
            // the mutex to wake up and see FStop, and joining with the lock held would wait for
            // ever.
            const std::lock_guard lock(FMutex);
            FStop = true;
            FChanged.notify_all();
        }
        FWatcher.join();
    }

private:
    // Runs in the watcher's thread. It holds the mutex except while waiting, so the tick count it
    // remembers and the one it compares with can't change in between.
    void Watch()
    {
        std::unique_lock lock(FMutex);
        while (!FStop) {
            const long long seen = FTicks;
            // False only when the deadline passed with neither a tick nor a stop. Waking up
            // without a reason doesn't count, because the condition is tested again. Each new tick
            // starts a fresh deadline, so a long test is no problem as long as it keeps ticking.
            if (!FChanged.wait_for(lock, FDeadline, [&] { return FStop || FTicks != seen; })) {
                std::fprintf(stderr, "FAILED: the game did not answer for %lld s: %s\n",
                             static_cast<long long>(FDeadline.count()), FWhat.c_str());
                std::fflush(stderr);
                // The main thread is stuck and can't unwind, so the process ends at once, without
                // destructors or exit handlers. Buffers need not be written out either, hence the
                // flush before it.
                std::_Exit(1);
            }
        }
    }

    std::string FWhat;
    std::chrono::seconds FDeadline;
    QTimer FTimer;
    std::mutex FMutex;
    std::condition_variable FChanged;
    // Shared by both threads, like FStop, and touched only with FMutex held.
    long long FTicks = 0;
    bool FStop = false;
    // Declared after everything the thread uses, so that all of it is constructed before the
    // thread can start.
    std::thread FWatcher;
};

// The sizes of the pictures the document shows, in the order of the page.
QList<QSize> Pictures(const QTextBrowser &viewer)
{
    QList<QSize> sizes;
    const QTextDocument *doc = viewer.document();
    // A picture is a fragment of its own with an image format, and its name leads to the resource
    // the document holds for it. A resource that is no image gives a size of 0 x 0, which fits
    // none of the sizes the tests expect.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat f = it.fragment().charFormat(); f.isImageFormat())
                sizes.append(
                    qvariant_cast<QImage>(doc->resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name())))
                        .size());
    return sizes;
}

// A square picture, encoded in memory. Its side has to differ from 1, because the tests take a
// picture of 1 x 1 for one that was left blank.
QByteArray Png(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray Garbage(qint64 size)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random());
    return bytes;
}

QByteArray Repeated(const char *piece, int times) { return QByteArray(piece).repeated(times); }

} // namespace

// A page that names a fifo made the game wait for ever, /dev/zero read
// gigabytes, and some tiny pages took minutes to lay out.
TEST(HelpWindow, HostilePagesNeverStallTheGame)
{
    HelpProgram p;
    const QString page = p.Help(QStringLiteral("English.html"));
    // Opening a fifo for reading blocks until somebody opens it for writing, which nobody does
    // here. One attempt to read it would therefore stop the main thread, and Answering would end
    // the run.
    ASSERT_EQ(::mkfifo(QFile::encodeName(p.Help(QStringLiteral("pipe.png"))).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(p.Help(QStringLiteral("pipe.css"))).constData(), 0600), 0);
    fs::create_symlink("/dev/zero", p.Help(QStringLiteral("zero.png")).toStdString());
    trqtest::WriteBytes(p.dir.Path(QStringLiteral("outside.png")), Png(8).toStdString());
    trqtest::WriteBytes(p.Help(QStringLiteral("inside.png")), Png(8).toStdString());
    // The target of a link is resolved from the folder the link is in, so this name inside the
    // help folder leads to the picture beside that folder.
    fs::create_symlink("../outside.png", p.Help(QStringLiteral("link.png")).toStdString());
    trqtest::WriteBytes(p.dir.Path(QStringLiteral("outside.html")), "<p>Outside</p>");
    // The third way to name the same outside picture, as a full file address, next to the relative
    // path and the link.
    const QString outside = QUrl::fromLocalFile(p.dir.Path(QStringLiteral("outside.png"))).toString();

    // What the window is expected to show: the page to its last word, one of the two messages, or
    // whatever it makes of the page as long as it answers. TooLarge also covers pages that are
    // small but have too many or too deeply nested parts.
    enum TShown { Page, NotAFile, TooLarge, Anything };
    const struct {
        const char *what;
        // Called only when the case's turn comes, since all cases write to the same file.
        std::function<void()> write;
        TShown shown;
    } cases[] = {
        {"a picture that is a fifo",
         [&] { trqtest::WriteBytes(page, "<p>Before</p><img src=\"pipe.png\"><p>After</p>"); }, Page},
        {"a picture of /dev/zero, named and through a link",
         [&] { trqtest::WriteBytes(page, "<img src=\"/dev/zero\"><img src=\"zero.png\"><p>After</p>"); }, Page},
        {"style sheets naming /dev/zero and fifos",
         [&] {
             trqtest::WriteBytes(page, "<style>body { background-image: url(/dev/zero) } @import url(pipe.css);</style>"
                                       "<link rel=\"stylesheet\" href=\"pipe.css\">"
                                       "<p style=\"background-image: url(pipe.png)\">After</p>");
         },
         Page},
        {"pictures outside the help folder, and one inside",
         [&] {
             // The picture from inside the folder comes last, so the expected sizes are three
             // times 1 x 1 and then 8 x 8.
             trqtest::WriteBytes(page, "<img src=\"../outside.png\"><img src=\"link.png\"><img src=\"" +
                                           outside.toStdString() + "\"><img src=\"inside.png\"><p>After</p>");
         },
         Page},
        {"a sparse page of 1 GiB",
         [&] {
             // Growing the file by resize writes no data, so the case costs next to no disk space,
             // yet a program that read the whole page would have to take in 1 GiB.
             QFile f(page);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             ASSERT_TRUE(f.resize(qint64(1) << 30));
         },
         TooLarge},
        {"one line of 50 MB", [&] { trqtest::WriteBytes(page, std::string(50 << 20, 'x')); }, TooLarge},
        {"one line of 100 KB", [&] { trqtest::WriteBytes(page, std::string(100 << 10, 'x') + " After"); }, Page},
        {"20,000 nested tables", [&] { trqtest::WriteBytes(page, Repeated("<table><tr><td>", 20000).toStdString()); },
         TooLarge},
        {"20 nested tables", [&] { trqtest::WriteBytes(page, Repeated("<table><tr><td>", 20).toStdString()); },
         TooLarge},
        {"100,000 headings", [&] { trqtest::WriteBytes(page, Repeated("<h2>x</h2>", 100000).toStdString()); },
         TooLarge},
        {"5,000 headings", [&] { trqtest::WriteBytes(page, Repeated("<h2>x</h2>", 5000).toStdString()); }, TooLarge},
        {"1 MiB of garbage", [&] { trqtest::WriteBytes(page, Garbage(1 << 20).toStdString()); }, TooLarge},
        {"100 KiB of garbage", [&] { trqtest::WriteBytes(page, Garbage(100 << 10).toStdString()); }, Anything},
        {"a page that is a link to a file outside the folder",
         [&] {
             QFile::remove(page);
             // The name lies in the help folder but the file doesn't. The text "Outside" must
             // therefore not reach the window.
             fs::create_symlink("../outside.html", page.toStdString());
         },
         NotAFile},
    };
    // The messages are read from the program's own translation, so rewording them in the language
    // file doesn't break the test.
    const QString notAFile = p.Translator().ReadTranslation(QStringLiteral("Strings"), QStringLiteral("HelpNotAFile"));
    const QString tooLarge = p.Translator().ReadTranslation(QStringLiteral("Strings"), QStringLiteral("HelpTooLarge"));
    // Every text starts with an empty string, so a missing message would make the checks below
    // pass without proving anything.
    ASSERT_FALSE(notAFile.isEmpty());
    ASSERT_FALSE(tooLarge.isEmpty());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the page of the one before, and the link in the last case can
        // be created only while its name is free.
        QFile::remove(page);
        c.write();
        // Created after the page is written, so the time for writing 50 MB doesn't count. It
        // watches to the end of the round, through loading, layout and drawing.
        const Answering answering(c.what);
        QTextBrowser *viewer = p.PressF1(page);
        ASSERT_TRUE(viewer);
        // Laid out to its end and drawn.
        viewer->verticalScrollBar()->setValue(viewer->verticalScrollBar()->maximum());
        viewer->grab();
        const QString text = viewer->toPlainText();
        switch (c.shown) {
        case Page:
            // "After" is the last word of each of these pages, so finding it at the end shows that
            // the page was neither cut short nor swallowed by what precedes it.
            EXPECT_TRUE(text.endsWith(QStringLiteral("After"))) << text.right(200).toStdString();
            break;
        case NotAFile:
            EXPECT_TRUE(text.startsWith(notAFile)) << text.left(200).toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("Outside")));
            break;
        case TooLarge:
            EXPECT_TRUE(text.startsWith(tooLarge)) << text.left(200).toStdString();
            break;
        case Anything:
            break;
        }
        // Only the picture inside the folder is loaded: the others stay blank.
        const QList<QSize> pictures = Pictures(*viewer);
        // Chosen by the start of the case's name: whoever renames that case has to change this
        // line too, or its 8 x 8 picture is held against 1 x 1.
        if (std::string_view(c.what).starts_with("pictures outside")) {
            EXPECT_EQ(pictures, (QList<QSize>{{1, 1}, {1, 1}, {1, 1}, {8, 8}}));
        } else {
            // Pages without pictures give an empty list and pass.
            for (const QSize &size : pictures)
                EXPECT_EQ(size, QSize(1, 1));
        }
    }
}

// The help window showed an empty column where the toolbar's pictures are and
// the text of the picture of the lines ("364") after its heading.
TEST(HelpWindow, ShowsThePicturesOfEveryShippedPageAndNoneOfTheirText)
{
    HelpProgram p;
    for (const QString &language : p.Translator().LanguageList()) {
        SCOPED_TRACE(language.toStdString());
        // Set before F1, because the key opens the page of the current language and PressF1 waits
        // for exactly that file.
        p.Translator().SetLanguage(language);
        const QString page = p.Help(language + QStringLiteral(".html"));
        QTextBrowser *viewer = p.PressF1(page);
        ASSERT_TRUE(viewer);
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Counted in the file itself, not in the rebuilt page, so a drawing lost on the way to the
        // window shows up as a difference.
        const qsizetype pictures = file.readAll().count("<svg");
        const QList<QSize> shown = Pictures(*viewer);
        EXPECT_EQ(shown.size(), pictures);
        for (const QSize &size : shown)
            EXPECT_GE(std::min(size.width(), size.height()), 16) << "drawn, not left blank";
        EXPECT_FALSE(viewer->toPlainText().contains(QStringLiteral("364")));
        EXPECT_EQ(viewer->windowTitle(), viewer->documentTitle());
        EXPECT_EQ(viewer->horizontalScrollBar()->maximum(), 0) << "the page fits the window's width";
    }
}

// Links of a page: places on it and pages of its folder open in the window,
// web addresses in the desktop's browser, anything else nowhere.
TEST(HelpWindow, FollowsLinksWithinTheFolderAndHandsWebAddressesToTheDesktop)
{
    // A desktop program that only notes what it is asked to open.
    trqtest::TTempDir bin;
    const QString noted = bin.Path(QStringLiteral("opened"));
    // Appends one line for each call, so an address that was handed over by mistake would remain
    // visible beside the right one.
    trqtest::WriteBytes(bin.Path(QStringLiteral("xdg-open")),
                        "#!/bin/sh\necho \"$1\" >> '" + noted.toStdString() + "'\n");
    fs::permissions(bin.Path() / "xdg-open", fs::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front, so the script is found before an xdg-open of the system; the rest
    // of the path stays, as the script needs a shell.
    qputenv("PATH", bin.Root().toUtf8() + ':' + path);

    HelpProgram p;
    const QString page = p.Help(QStringLiteral("English.html"));
    // The 200 paragraphs push the heading "End" below the visible part, so following the first
    // link has to move the scroll bar. The first paragraph holds one link of each kind.
    trqtest::WriteBytes(page, "<p><a href=\"#end\">down</a> <a href=\"second.html\">second</a> "
                              "<a href=\"../outside.html\">outside</a> <a href=\"https://example.org/x\">web</a> "
                              "<a href=\"file:///etc/hostname\">hostname</a></p>" +
                                  Repeated("<p>filler</p>", 200).toStdString() + "<h2 id=\"end\">End</h2>");
    trqtest::WriteBytes(p.Help(QStringLiteral("second.html")), "<p>Second page</p>");
    trqtest::WriteBytes(p.dir.Path(QStringLiteral("outside.html")), "<p>Outside</p>");
    // Finds the link by the first place where its text occurs, so no link's text may appear
    // earlier on the page.
    const auto click = [&](QTextBrowser *viewer, const char *link) {
        QTextCursor at = viewer->document()->find(QString::fromLatin1(link));
        ASSERT_FALSE(at.isNull()) << link;
        at.setPosition(at.selectionStart() + 1); // inside the link's text
        // cursorRect counts from the viewport's corner, so the click goes to the viewport, and the
        // link has to be scrolled into view beforehand.
        QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, viewer->cursorRect(at).center());
    };

    QTextBrowser *viewer = p.PressF1(page);
    ASSERT_TRUE(viewer);
    click(viewer, "down");
    EXPECT_GT(viewer->verticalScrollBar()->value(), 0) << "scrolled to the end";
    EXPECT_EQ(viewer->source(), QUrl::fromLocalFile(page));

    viewer = p.PressF1(page);
    // The first link left the page scrolled down, while the others stand in its first paragraph.
    viewer->verticalScrollBar()->setValue(0);
    click(viewer, "second");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return viewer->toPlainText() == QStringLiteral("Second page"); }, trqtest::WaitMs));

    viewer = p.PressF1(page);
    click(viewer, "outside");
    // The source takes the new name even though the page is not shown, so the wait is for the name
    // and the check after it for the text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->source().path().endsWith(QStringLiteral("outside.html")); },
                                trqtest::WaitMs));
    EXPECT_FALSE(viewer->toPlainText().contains(QStringLiteral("Outside")));

    viewer = p.PressF1(page);
    // That a click does nothing can't be waited for. The web link is clicked after it, and once
    // that has been noted, the file should hold this one line only.
    click(viewer, "hostname");
    click(viewer, "web");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(noted); }, trqtest::WaitMs));
    EXPECT_EQ(trqtest::ReadBytes(noted), "https://example.org/x\n") << "the web address, and nothing else";
    EXPECT_EQ(viewer->source(), QUrl::fromLocalFile(page)) << "never loaded here";
    qputenv("PATH", path);
}

// It opened in the screen's corner, away from the game, reaching down to the
// screen's bottom edge, and Esc did not close it.
TEST(HelpWindow, OpensOverTheGameWithinTheScreenAndClosesOnEsc)
{
    HelpProgram p;
    const QRect area = p.main->screen()->availableGeometry();
    // Two opposite corners: a place worked out from the game's position would leave the screen on
    // a different side in each of them.
    for (const QPoint corner : {area.topLeft(), area.bottomRight()}) {
        // The game in that corner of the screen.
        QRect frame = p.main->frameGeometry();
        // bottomRight is the last pixel inside the area, hence the added 1. With a right edge at
        // 1023 and a frame 300 wide, the left edge is 1023 - 300 + 1 = 724, and the frame covers
        // 724 to 1023.
        frame.moveTopLeft(corner == area.topLeft() ? corner
                                                   : corner - QPoint(frame.width(), frame.height()) + QPoint(1, 1));
        p.main->move(frame.topLeft());
        // The window manager moves the window in its own time. F1 pressed too early would place
        // the help over the old position.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return p.main->frameGeometry().topLeft() == frame.topLeft(); }, trqtest::WaitMs));
        QTextBrowser *viewer = p.PressF1(p.Help(QStringLiteral("English.html")));
        ASSERT_TRUE(viewer);
        EXPECT_TRUE(area.contains(viewer->frameGeometry())) << "on the screen";
        EXPECT_TRUE(viewer->frameGeometry().contains(p.main->frameGeometry().center())) << "over the game";
        // Active itself, not only through the game's window it belongs to.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == viewer; }, trqtest::WaitMs));
        QTest::keyClick(viewer, Qt::Key_Escape);
        EXPECT_FALSE(viewer->isVisible());
    }
}

// --- the pages name every key and every command ---------------------------------

namespace {

// How a page writes the keys: as the keyboards of its language label them.
struct KeyNames {
    // The language has to be spelled as LanguageList gives it. Alt has no field, since KbdHtml
    // writes it alike for all pages.
    const char *language, *ctrl, *shift, *space, *enter, *home, *escape;
};
// A shipped language without a row here fails the test below, so a new language needs its key
// names added.
const KeyNames PageKeyNames[] = {
    {"English", "Ctrl", "Shift", "Space", "Enter", "Home", "Esc"},
    {"French", "Ctrl", "Maj", "Espace", "Entrée", "Origine", "Échap"},
    {"German", "Strg", "Umschalt", "Leertaste", "Eingabe", "Pos1", "Esc"},
    {"Russian", "Ctrl", "Shift", "Пробел", "Enter", "Home", "Esc"},
};

// A key as the pages write it: each cap in a <kbd>, joined by "+".
QString KbdHtml(QKeyCombination key, const KeyNames &names)
{
    // The order of this list is the order on the page: Ctrl, then Shift, then Alt.
    const std::pair<Qt::KeyboardModifier, const char *> modifiers[] = {
        {Qt::ControlModifier, names.ctrl}, {Qt::ShiftModifier, names.shift}, {Qt::AltModifier, "Alt"}};
    // Keys that the pages write differently from Qt. Return and the Enter of the number pad share
    // one name, and the minus is the typographic sign, not the hyphen of the keyboard.
    const std::pair<Qt::Key, const char *> named[] = {
        {Qt::Key_Left, "←"},           {Qt::Key_Right, "→"},         {Qt::Key_Up, "↑"},
        {Qt::Key_Down, "↓"},           {Qt::Key_Minus, "−"},         {Qt::Key_Space, names.space},
        {Qt::Key_Return, names.enter}, {Qt::Key_Enter, names.enter}, {Qt::Key_Home, names.home},
        {Qt::Key_Escape, names.escape}};
    QStringList caps;
    for (const auto &[modifier, cap] : modifiers)
        if (key.keyboardModifiers() & modifier)
            caps << QString::fromUtf8(cap);
    const auto own =
        std::find_if(std::begin(named), std::end(named), [&](const auto &n) { return n.first == key.key(); });
    // Letters and other keys not in the list take Qt's portable name, which doesn't depend on the
    // system's language. Ctrl+Shift+N on the German page thus becomes
    // <kbd>Strg</kbd>+<kbd>Umschalt</kbd>+<kbd>N</kbd>.
    caps << (own != std::end(named) ? QString::fromUtf8(own->second)
                                    : QKeySequence(key.key()).toString(QKeySequence::PortableText));
    return QStringLiteral("<kbd>") + caps.join(QStringLiteral("</kbd>+<kbd>")) + QStringLiteral("</kbd>");
}

} // namespace

// The pages said there was no pause, left Pause out of the toolbar and taught
// Ctrl + click only. Whatever key or button is added later needs its words here.
TEST(HelpPages, NameEveryKeyOfTheWindowAndEveryToolbarCommandInEveryLanguage)
{
    HelpProgram p;
    const auto *toolbar = p.main->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    ASSERT_TRUE(toolbar);
    for (const QString &language : p.Translator().LanguageList()) {
        SCOPED_TRACE(language.toStdString());
        // Has to come before the captions are read, as the buttons are compared with the page in
        // the same language.
        p.Translator().SetLanguage(language);
        const auto names = std::find_if(std::begin(PageKeyNames), std::end(PageKeyNames),
                                        [&](const KeyNames &k) { return language == QLatin1StringView(k.language); });
        ASSERT_NE(names, std::end(PageKeyNames)) << "how does this language's page name the keys?";
        QFile file(p.Help(language + QStringLiteral(".html")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(file.readAll());
        int keys = 0;
        for (const QAction *a : p.main->findChildren<QAction *>())
            for (const QKeySequence &k : a->shortcuts()) {
                ++keys;
                // Only the first combination of a shortcut is looked up, so one made of several
                // strokes would be checked by its first stroke.
                EXPECT_TRUE(page.contains(KbdHtml(k[0], *names)))
                    << a->objectName().toStdString() << ": " << KbdHtml(k[0], *names).toStdString();
            }
        // Without a lower bound the test would pass if no shortcut were found at all. The bound
        // for the toolbar further down has the same purpose.
        EXPECT_GE(keys, 15) << "the window's keys were found";
        int commands = 0;
        for (QAction *a : toolbar->actions()) {
            const auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(a));
            // Separators and other widgets on the toolbar have no caption to look for.
            if (a->isSeparator() || !button)
                continue;
            ++commands;
            // The ampersand only marks the access key and isn't shown, so the page doesn't have
            // it.
            const QString caption = button->defaultAction()->text().remove(QLatin1Char('&'));
            // The page is compared as source text, so special characters of the caption have to be
            // escaped as they are in the file. Only a caption in bold counts as naming the
            // command.
            EXPECT_TRUE(page.contains(QStringLiteral("<b>") + caption.toHtmlEscaped() + QStringLiteral("</b>")))
                << button->defaultAction()->objectName().toStdString() << ": " << caption.toStdString();
        }
        EXPECT_GE(commands, 12) << "the toolbar's buttons were found";
    }
}
