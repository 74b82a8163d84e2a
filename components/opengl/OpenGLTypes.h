// Small value types of the 3D view: coordinates, matrix and drawing choices,
// the perspective settings, and the mouse vocabulary of the navigation.
#pragma once

// A point or vector of the scene, in 32-bit floats.
struct T3DCoord {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The matrix that a viewport reset loads with the projection.
enum TMatrixMode {
    MM_MODELVIEW,  // GL_MODELVIEW (0x1700)
    MM_PROJECTION, // GL_PROJECTION (0x1701)
    MM_TEXTURE     // GL_TEXTURE (0x1702)
};

// Lines or filled faces for the ready-made solids.
enum TDrawType {
    dtWire = 0,
    dtSolid = 1
};

// The perspective projection's settings; plain data, no behaviour.
struct TPerspective {
    double FovY = 45.0;  // field of view in degrees; 0 leaves the matrix alone
    double Aspect = 0.0; // width / height, set by each viewport reset
    double zNear = 1.0;
    double zFar = 400.0;
};

// The mouse button of a drag. Buttons beyond these three are not navigated.
enum TMouseButton {
    mbLeft,
    mbRight,
    mbMiddle
};

// Modifier keys held during a mouse event, as bit flags.
enum TShiftFlag : unsigned {
    ssShift = 0x1,
    ssAlt = 0x2,
    ssCtrl = 0x4
};
using TShiftState = unsigned;

// A point of the rubber band, in 32-bit floats.
struct TFloatPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// A rectangle given by its edges, as the rubber band reports it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// What happens to a component that another one is told about.
enum TOperation {
    opInsert,
    opRemove
};
