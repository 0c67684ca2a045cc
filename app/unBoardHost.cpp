// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unBoardHost.h"

#include "view/unScene.h"

namespace app {

// Wires the host's four drawing signals straight to the scene's methods; call it once per scene,
// since repeated connections add up and each change would then be handled twice.
void TBoardHost::DrawOn(view::TScene &scene)
{
    connect(this, &TBoardHost::boardChanged, &scene, &view::TScene::ShowBoard);
    connect(this, &TBoardHost::deleteFlashChanged, &scene, &view::TScene::ShowDeleteFlash);
    connect(this, &TBoardHost::cubeVisibilityChanged, &scene, &view::TScene::SetCubeVisible);
    connect(this, &TBoardHost::arrowChanged, &scene, &view::TScene::ShowArrow);
}

} // namespace app
