// The navigation arithmetic. Everything is held in 32-bit floats; a drag
// computes the current values from the base values (the transform as the
// last drag left it) and the pointer's offset from the press point.
#include "ViewNavigation.h"

#include <cstdlib>

namespace {

// Angles above 180 degrees lose a turn, those below -180 gain one.
constexpr float WrapLimit = 180.0f;
constexpr float FullTurn = 360.0f;

// The angle brought back within -180..180 degrees by at most one turn.
float Wrapped(float angle)
{
    if (angle > WrapLimit)
        return angle - FullTurn;
    if (angle < -WrapLimit)
        return angle + FullTurn;
    return angle;
}

// A band's centre offset becomes a pan of half the offset in pan units,
// scaled down by ten.
constexpr float BandHalf = 0.5f;
constexpr float BandPan = 0.1f;

} // namespace

void ViewNavigation::Press(TMouseButton button, TShiftState shift, int x, int y)
{
    MouseHeld = true;
    MouseButton = button;
    MouseDownX = x;
    MouseDownY = y;
    Rotation.x = BaseRotationX;
    Rotation.y = BaseRotationY;
    Translation.x = BaseTranslationX;
    Translation.y = BaseTranslationY;
    if ((shift & (ssShift | ssCtrl)) != 0 || ZoomStatus) {
        ZoomStatus = true;
        ZoomStart = {float(x), float(y)};
    }
}

void ViewNavigation::Move(int x, int y)
{
    if (!MouseHeld)
        return;
    if (ZoomStatus) {
        ZoomEnd = {float(x), float(y)};
        return;
    }
    const int dx = MouseDownX - x;
    const int dy = MouseDownY - y;
    switch (MouseButton) {
    case mbLeft:
        Rotation.y = float(dx) * RotatePerPixel + BaseRotationY;
        Rotation.x = float(dy) * RotatePerPixel + BaseRotationX;
        break;
    case mbRight:
        Translation.x = float(dx) / TranslateResolutionX + BaseTranslationX;
        Translation.y = float(dy) / TranslateResolutionY + BaseTranslationY;
        break;
    default:
        // Adds at every move, so the depth keeps changing while the pointer
        // stays away from the press point.
        Translation.z = Translation.z + float(dy) / TranslateResolutionZ;
        break;
    }
}

void ViewNavigation::Release(TShiftState shift, int x, int y, int viewWidth, int viewHeight,
                             double zNear)
{
    MouseHeld = false;
    if (ZoomStatus) {
        ZoomStatus = false;
        ZoomEnd = {float(x), float(y)};
        const int w = std::abs(int(ZoomEnd.x - ZoomStart.x));
        const int h = std::abs(int(ZoomEnd.y - ZoomStart.y));
        // A band without width or height, or a view without size, has no
        // finite ratio: such a release zooms nothing.
        if (w != 0 && h != 0 && viewWidth > 0 && viewHeight > 0) {
            ZoomRatioX = float(viewWidth) / float(w);
            ZoomRatioY = float(viewHeight) / float(h);
            const float m = ZoomRatioY < ZoomRatioX ? ZoomRatioY : ZoomRatioX;
            if (ZoomWindowsUseScale) {
                Translation.x += ((ZoomEnd.x + ZoomStart.x) - float(viewWidth)) * BandHalf
                                 / TranslateResolutionX * BandPan;
                Translation.y += ((ZoomEnd.y + ZoomStart.y) - float(viewHeight)) * BandHalf
                                 / TranslateResolutionY * BandPan;
                if ((shift & ssCtrl) != 0)
                    ZoomScale /= m;
                else
                    ZoomScale *= m;
            } else {
                const float nearPlane = float(zNear);
                Translation.z -= (-nearPlane - (Translation.z - InitZOffset)) / m;
                // The depth handed to the scene never comes closer than zNear.
                if (Translation.z < nearPlane - InitZOffset)
                    Translation.z = nearPlane - InitZOffset;
            }
        }
    }
    BaseRotationX = Wrapped(Rotation.x);
    BaseRotationY = Wrapped(Rotation.y);
    BaseTranslationX = Translation.x;
    BaseTranslationY = Translation.y;
}

void ViewNavigation::WheelDown()
{
    Rotation.z += WheelStep;
    if (Rotation.z > WrapLimit)
        Rotation.z -= FullTurn;
}

void ViewNavigation::WheelUp()
{
    Rotation.z -= WheelStep;
    if (Rotation.z < -WrapLimit)
        Rotation.z += FullTurn;
}

T3DCoord ViewNavigation::GetTranslate() const
{
    return {Translation.x, Translation.y, Translation.z + InitZOffset};
}

TRect ViewNavigation::GetRoom() const
{
    return {int(ZoomStart.x), int(ZoomStart.y), int(ZoomEnd.x), int(ZoomEnd.y)};
}

void ViewNavigation::SetRotate(double x, double y, double z)
{
    Rotation.x = float(Rotation.x + x);
    Rotation.y = float(Rotation.y + y);
    Rotation.z = float(Rotation.z + z);
    BaseRotationX = Rotation.x;
    BaseRotationY = Rotation.y;
}

void ViewNavigation::SetTranslate(double x, double y, double z)
{
    Translation.x = float(Translation.x + x);
    Translation.y = float(Translation.y + y);
    Translation.z = float(Translation.z + z);
    BaseTranslationX = Translation.x;
    BaseTranslationY = Translation.y;
}

void ViewNavigation::ResetAxis()
{
    Rotation = {};
    Translation = {};
    BaseRotationX = BaseRotationY = 0.0f;
    BaseTranslationX = BaseTranslationY = 0.0f;
    ZoomScale = 1.0f;
}

int ViewNavigation::Wheel(int delta)
{
    // Summed in 64 bits: no delta, however large, can overflow the sum.
    const long long turned = static_cast<long long>(WheelRemainder) + delta;
    const long long steps = turned / WheelNotch; // toward zero, like the remainder
    WheelRemainder = static_cast<int>(turned - steps * WheelNotch);
    // Whole turns of the roll change nothing: 144 steps of 2.5 degrees.
    constexpr long long StepsPerTurn = 144;
    const long long rolled = steps % StepsPerTurn;
    for (long long i = 0; i < rolled; ++i)
        WheelUp();
    for (long long i = 0; i > rolled; --i)
        WheelDown();
    return static_cast<int>(steps);
}
