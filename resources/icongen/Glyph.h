#pragma once
// Flat line glyphs of the bundle's icons, drawn on a 24 x 24 design grid that
// is scaled into the caller's box. Used only by the icon generator.
#include <QColor>
#include <QRectF>

class QPainter;

enum class Glyph {
    Home,
    Back,
    Task,
    Signal,
    Window,
    VolumeUp,
    VolumeDown,
    Keyboard,
    Package,
    Pin,
    Restore,
    Apps,
    More,
    Upload,
    RotateClockwise,
    NewPhone,
    Camera,
    Power,
    Clipboard,
    Send,
    Chat,
    Previous,
    Next,
    Shake,
    Search,
    Plus,
    ToLandscape,
    ToPortrait,
    Usb,
    Minimise,
    Maximise,
    Unmaximise,
    Cross,
    Tick,
    Lock,
    Unlock,
    Trash,
    Broom,
    Question,
    Exclamation,
    InfoLetter,
    Folder,
    File,
    Cloud,
    CloudOff,
    Cart,
    Key,
    Transfer,
    Gift,
    Gear,
    ChevronDown,
    Pencil,
    Refresh,
    ZoomIn,
    Pointer,
};

// Draws `glyph` into `box` (kept square by the caller) in `colour`; `stroke`
// is the line width in design units (2 is the house weight).
void drawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour, qreal stroke = 2.0);
