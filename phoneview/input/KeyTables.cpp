#include "phoneview/input/KeyTables.h"

namespace {

// Cloud phones read Linux input key codes, so the grid sends those rather
// than SDL key codes.
struct KeyRow {
    int qtKey;
    int code;
};
const KeyRow keyRows[] = {
    {Qt::Key_Space, 57},  {Qt::Key_Escape, 1},   {Qt::Key_Tab, 15},   {Qt::Key_Backspace, 14},
    {Qt::Key_Return, 28}, {Qt::Key_Delete, 111}, {Qt::Key_Enter, 96}, {Qt::Key_Insert, 110},
    {Qt::Key_Pause, 119}, {Qt::Key_Print, 99},   {Qt::Key_Left, 105}, {Qt::Key_Up, 103},
    {Qt::Key_Right, 106}, {Qt::Key_Down, 108},   {Qt::Key_Shift, 42},
};
// KEY_1 .. KEY_9, KEY_0 and KEY_A .. KEY_Z, which follow the keyboard's rows.
const int digitCodes[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const int letterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

} // namespace

int gridKeyCode(int qtKey)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return digitCodes[qtKey - Qt::Key_0];
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return letterCodes[qtKey - Qt::Key_A];
    for (const KeyRow& row : keyRows)
        if (row.qtKey == qtKey)
            return row.code;
    return 0;
}

quint16 keyModifierBits(Qt::KeyboardModifiers modifiers)
{
    quint16 bits = 0x1000;
    if (modifiers & Qt::ShiftModifier)
        bits |= 0x0003;
    if (modifiers & Qt::ControlModifier)
        bits |= 0x00C0;
    if (modifiers & Qt::AltModifier)
        bits |= 0x0300;
    if (modifiers & Qt::MetaModifier)
        bits |= 0x0C00;
    return bits;
}
