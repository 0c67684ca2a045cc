// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a help page: rebuilding never crashes, a rebuilt page stays
// within the structure limits when it is rebuilt again (so what the window
// lays out is always something the rebuilder accepts), and every inline
// picture the rebuilder keeps is either refused or drawn at a bounded size.
#include "app/unHelpPage.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>

using namespace app;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Pictures with text need fonts, and fonts need a GUI application; the
    // offscreen platform needs no display. Its runtime folder is made here and
    // removed at exit, so the run leaves nothing behind.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        static std::string runtime = (std::filesystem::temp_directory_path() / "fuzz-help-XXXXXX").string();
        if (mkdtemp(runtime.data())) {
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
            std::atexit([] { std::filesystem::remove_all(runtime); });
        }
    }
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(*argc, *argv);
    // Fonts are found on the first text laid out; their caches live to the
    // end, so they are made here and not taken for a leak of some input.
    QTextDocument warm;
    warm.setHtml(QStringLiteral("<p>Aa <b>Bb</b> <i>Cc</i> <kbd>Dd</kbd></p>"));
    warm.setTextWidth(600);
    static_cast<void>(warm.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const THelpPage page = RebuildHelpPage(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!page.ok)
        return 0;
    const THelpPage again = RebuildHelpPage(page.html.toUtf8());
    if (!again.ok || again.svgs.size() != 0)
        std::abort(); // the rebuilt page holds no inline pictures, only their images
    for (const QString &svg : page.svgs) {
        const QSize shown = HelpSvgSize(svg);
        if (shown.isEmpty())
            continue;
        if (shown.width() > 256 || shown.height() > 256)
            std::abort();
        const QImage image = RenderHelpSvg(svg, 2.0);
        if (!image.isNull() && (image.width() > 512 || image.height() > 512))
            std::abort();
    }
    // The window lays the page out; keep that inside the run as well, so a
    // page that is slow to lay out shows up as a fuzzer timeout.
    QTextDocument document;
    document.setHtml(page.html);
    document.setTextWidth(600);
    static_cast<void>(document.size());
    return 0;
}
