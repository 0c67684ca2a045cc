// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unGlWarmUp.h"

#include <QOpenGLContext>
#include <QSurfaceFormat>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace app {

TGlWarmUp::TGlWarmUp()
    : FThread([] {
          {
              QOpenGLContext context;
              context.setFormat(QSurfaceFormat::defaultFormat());
              context.create(); // a failure shows, and is reported, when the viewer makes its own
          }
#ifdef __GLIBC__
          // The thread's heap holds what the dropped context freed, and the
          // window's thread never reuses it: give it back, or the peak
          // memory counts it twice.
          malloc_trim(0);
#endif
      })
{
}

void TGlWarmUp::Wait()
{
    if (FThread.joinable())
        FThread.join();
}

} // namespace app
