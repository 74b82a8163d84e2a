// The view transform that mouse drags and the wheel change: rotation, pan,
// depth, rubber-band zoom and roll. Plain arithmetic with no OpenGL and no
// widgets, so that it can be driven directly; TOpenGL feeds it the events of
// its host and reads the result.
#pragma once

#include "OpenGLTypes.h"

class ViewNavigation {
public:
    // A button goes down at (x, y) of the mouse target.
    void Press(TMouseButton button, TShiftState shift, int x, int y);
    // The pointer moves to (x, y); changes the view only while a button is held.
    void Move(int x, int y);
    // The button comes up at (x, y): ends a rubber band (zooming the view of
    // viewWidth x viewHeight pixels) and commits the drag.
    void Release(TShiftState shift, int x, int y, int viewWidth, int viewHeight, double zNear);
    // One wheel step towards the user (+2.5 degrees of roll) or away (-2.5).
    void WheelDown();
    void WheelUp();
    // A wheel turn of delta eighths of a degree (negative towards the user,
    // as Qt reports it): one step per 120 eighths, the rest kept for the next
    // turn, so that a fine-grained wheel or a touchpad rolls as fast as a
    // notched wheel. Returns the steps taken, negative towards the user.
    int Wheel(int delta);

    T3DCoord GetRotate() const { return Rotation; }
    // The translation with InitZOffset added to its depth.
    T3DCoord GetTranslate() const;
    // The rubber band's corners, truncated toward zero.
    TRect GetRoom() const;
    // Both add to the current values and make the sums the new base.
    void SetRotate(double x, double y, double z);
    void SetTranslate(double x, double y, double z);
    // Back to no rotation, no translation and a zoom scale of 1; the rubber
    // band is left as it is.
    void ResetAxis();

    // Degrees of rotation per pixel of a left-button drag.
    static constexpr float RotatePerPixel = 0.25f;
    // Degrees of roll per wheel step.
    static constexpr float WheelStep = 2.5f;
    // Eighths of a degree of wheel turn per step: one notch of a common wheel.
    static constexpr int WheelNotch = 120;

    bool MouseHeld = false;
    TMouseButton MouseButton = mbLeft;
    int MouseDownX = 0;
    int MouseDownY = 0;

    T3DCoord Rotation;          // degrees
    float BaseRotationX = 0.0f; // the rotation as the last drag left it
    float BaseRotationY = 0.0f;
    T3DCoord Translation;       // its z does not include InitZOffset
    float BaseTranslationX = 0.0f;
    float BaseTranslationY = 0.0f;

    float TranslateResolutionX = 16.0f; // pixels of pan per unit
    float TranslateResolutionY = 16.0f;
    float TranslateResolutionZ = 128.0f; // pixels of depth per unit
    float InitZOffset = 100.0f;

    bool ZoomStatus = false; // a rubber band is being drawn
    TFloatPoint ZoomStart;
    TFloatPoint ZoomEnd;
    float ZoomRatioX = 0.0f;
    float ZoomRatioY = 0.0f;
    float ZoomScale = 1.0f;
    bool ZoomWindowsUseScale = true; // zoom by scale (true) or by depth (false)

    int WheelRemainder = 0; // eighths of a degree turned short of a whole step
};
