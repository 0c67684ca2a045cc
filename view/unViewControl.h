// SPDX-License-Identifier: GPL-3.0-or-later
// The camera's orbit, zoom and light, and which walls are shown, driven by the
// pointer moves over the viewer. No GL, no Qt: the scene widget draws from it.
//
// Yaw is the camera's azimuth in whole degrees, 0 on the +z side, growing
// towards +x, kept within -180..180. Pitch is the sum of the vertical steps,
// within -59..59; the camera's angle from straight up is atan 3 + Pitch.
#pragma once

#include "game/unMove.h"
#include "view/unGeometry.h"

#include <array>

namespace view {

struct TVec3 {
    double x = 0, y = 0, z = 0;
    friend bool operator==(const TVec3 &, const TVec3 &) = default;
};

double Length(const TVec3 &v);

// Buttons and keys held during a pointer event. A gesture acts only on its
// exact set, so a held key or a second button turns a drag into nothing.
namespace Input {
enum : unsigned {
    Shift = 1u << 0,
    Alt = 1u << 1,
    Ctrl = 1u << 2,
    Left = 1u << 3,
    Right = 1u << 4,
    Middle = 1u << 5,
    Double = 1u << 6,
};
}
using TInputSet = unsigned;

// Walls shown for a Yaw that may still lie up to 20 degrees beyond +-180
// (the walls are set before the wrap). The floor is always shown.
std::array<bool, WallCount> WallsForYaw(int yaw);

class TViewControl {
public:
    enum class TAction { None, Turned, Zoomed, Steer };

    TViewControl() { Reset(); }

    // One pointer move over the viewer; says what it did. Steer means the
    // target column is to follow (the caller owns that rule).
    TAction MouseMove(TInputSet set, int x, int y);

    // The start view: camera and light at (0, 1, 3), Yaw and Pitch 0, front
    // wall hidden. The last pointer position is not touched.
    void Reset();

    // Orbit around the origin by degrees at constant distance; the polar angle
    // stays within 0.001..3.1405926 rad so the camera never reaches the up axis.
    void Orbit(double pitchDeg, double turnDeg);
    // Scale the camera's distance to the origin, kept within MinDistance..MaxDistance.
    void Zoom(double ratio);

    bool WallShown(TWall wall) const { return FWalls[static_cast<int>(wall)]; }
    const TVec3 &Camera() const { return FCamera; }
    const TVec3 &Light() const { return FLight; }
    double Distance() const { return Length(FCamera); }

    int Yaw = 0;
    int Pitch = 0;
    int LastMouseX = 0;
    int LastMouseY = 0;

    static constexpr double ZoomOut = 1.05f;
    static constexpr double ZoomIn = 0.95238096f;
    // Near enough to look into the box, never onto the target; far enough to
    // see the whole box small, always well inside the far plane.
    static constexpr double MinDistance = 0.5;
    static constexpr double MaxDistance = 30.0;

private:
    TVec3 FCamera;
    TVec3 FLight;
    std::array<bool, WallCount> FWalls{true, true, true, true, false};
};

} // namespace view
