// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/unViewControl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using game::SideForYaw;
using game::TSide;

namespace view {

double Length(const TVec3 &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

std::array<bool, WallCount> WallsForYaw(int yaw)
{
    std::array<bool, WallCount> shown{};
    // The wall on the side the camera looks from stands between it and the box.
    const TSide side = SideForYaw(yaw);
    shown[static_cast<int>(TWall::Down)] = true;
    shown[static_cast<int>(TWall::Front)] = side != TSide::Front;
    shown[static_cast<int>(TWall::Left)] = side != TSide::Left;
    shown[static_cast<int>(TWall::Right)] = side != TSide::Right;
    shown[static_cast<int>(TWall::Back)] = side != TSide::Back;
    return shown;
}

void TViewControl::Reset()
{
    FCamera = {0, 1, 3};
    FLight = FCamera;
    Yaw = 0;
    Pitch = 0;
    FWalls = WallsForYaw(0);
}

void TViewControl::Orbit(double pitchDeg, double turnDeg)
{
    constexpr double toRad = std::numbers::pi / 180;
    const double d = Distance();
    const double theta = std::clamp(std::acos(std::clamp(FCamera.y / d, -1.0, 1.0)) + pitchDeg * toRad, 0.001, 3.1405926);
    const double phi = std::atan2(FCamera.x, FCamera.z) + turnDeg * toRad;
    FCamera = {d * std::sin(theta) * std::sin(phi), d * std::cos(theta), d * std::sin(theta) * std::cos(phi)};
}

void TViewControl::Zoom(double ratio)
{
    const double d = Distance();
    const double r = std::clamp(d * ratio, MinDistance, MaxDistance) / d;
    FCamera = {FCamera.x * r, FCamera.y * r, FCamera.z * r};
}

TViewControl::TAction TViewControl::MouseMove(TInputSet set, int x, int y)
{
    const int a = LastMouseX - x; // > 0: the pointer went left
    const int b = LastMouseY - y; // > 0: the pointer went up
    LastMouseX = x;
    LastMouseY = y;

    if (set == Input::Left) {
        Yaw += a;
        const int c = Pitch + b;
        // A vertical step that would leave -59..59 is dropped whole.
        const bool tilt = c > -60 && c < 60;
        if (tilt)
            Pitch = c;
        Orbit(tilt ? b : 0, a);
        // Set before the wrap: the walls' table covers up to +-199.
        FWalls = WallsForYaw(Yaw);
        FLight = FCamera;
        if (Yaw > 180)
            Yaw -= 360;
        if (Yaw < -180)
            Yaw += 360;
        return TAction::Turned;
    }
    if (set == Input::Right) {
        // Only the horizontal direction chooses, but only a diagonal move zooms.
        if (a == 0 || b == 0)
            return TAction::None;
        Zoom(a > 0 ? ZoomOut : ZoomIn);
        return TAction::Zoomed;
    }
    if (set == 0)
        return TAction::Steer;
    return TAction::None;
}

} // namespace view
