// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unGameHost.h"

#include "app/unMain.h"

namespace app {

// Passes each report of the game model straight on to the main window's method of the same name;
// the bodies stand here because they need the complete TfmMain, which the header only declares.
void TWindowGameHost::ShowBoard() { FWindow.ShowBoard(); }
void TWindowGameHost::ShowDeleteFlash() { FWindow.ShowDeleteFlash(); }
void TWindowGameHost::HideTargetArrow() { FWindow.HideTargetArrow(); }
void TWindowGameHost::ShowScore() { FWindow.ShowScore(); }
void TWindowGameHost::ShowLevel() { FWindow.ShowLevel(); }
void TWindowGameHost::ShowProgress() { FWindow.ShowProgress(); }
void TWindowGameHost::EnableNext(bool on) { FWindow.EnableNext(on); }
void TWindowGameHost::EnableUndo(bool on) { FWindow.EnableUndo(on); }
void TWindowGameHost::ResetView() { FWindow.ResetView(); }
void TWindowGameHost::FinishGame() { FWindow.FinishGame(); }

} // namespace app
