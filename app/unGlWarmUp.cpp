// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unGlWarmUp.h"

#include <QGuiApplication>

#if defined(TRQ_HAVE_GLX) && QT_CONFIG(xcb)
// Last: Xlib's macros (None, Bool, Status) would clash with Qt's names.
#include <GL/glx.h>
#define TRQ_GLX_WARM_UP
#endif

namespace app {

#ifdef TRQ_GLX_WARM_UP
namespace {

// The display whose OpenGL Qt will use through GLX, or none.
Display *GlxDisplay()
{
    const QByteArray integration = qgetenv("QT_XCB_GL_INTEGRATION");
    if (!qGuiApp || (!integration.isEmpty() && integration != "xcb_glx"))
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

} // namespace
#endif

TGlWarmUp::TGlWarmUp()
{
#ifdef TRQ_GLX_WARM_UP
    Display *display = GlxDisplay();
    if (!display)
        return;
    FThread = std::jthread([display] {
        // The first question about a screen loads and sets up its driver.
        glXQueryExtensionsString(display, DefaultScreen(display));
    });
#endif
}

void TGlWarmUp::Wait()
{
    if (FThread.joinable())
        FThread.join();
}

} // namespace app
