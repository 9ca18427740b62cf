/*
 * Translates Qt keys and native scan codes through three hash maps, each built by a lambda on the
 * first call that needs it. Static local initialisation is thread-safe and the maps are const
 * afterwards, so lookups need no lock. Each lookup falls back to 0, which callers must read as no
 * mapping.
 */
#include "phoneview/input/ControlKeyTables.h"

#include <QHash>

namespace {

// SDL keycodes of keys without a character: the scancode with bit 30 set.
constexpr int sdlScancodeKey(int scancode)
{
    // Right arrow, scancode 79 (0x4F), becomes 0x4000004F. The high bit keeps such keys apart from
    // character codes.
    return scancode | (1 << 30);
}

const QHash<int, int>& linuxTable()
{
    static const QHash<int, int> table = [] {
        QHash<int, int> t{
            {Qt::Key_Space, 57},  {Qt::Key_Escape, 1},   {Qt::Key_Backspace, 14}, {Qt::Key_Return, 158},
            {Qt::Key_Enter, 232}, {Qt::Key_Insert, 110}, {Qt::Key_Delete, 111},   {Qt::Key_Pause, 119},
            {Qt::Key_Print, 210}, {Qt::Key_Left, 105},   {Qt::Key_Up, 103},       {Qt::Key_Right, 106},
            {Qt::Key_Down, 108},  {Qt::Key_Shift, 42},
        };
        // Linux input codes of A to Z, in letter order.
        const int letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
        // Relies on Qt's letter keys being consecutive: Key_D is Key_A + 3 and gets letters[3],
        // 32. The codes follow keyboard rows, so they can't be computed from the letter.
        for (int i = 0; i < 26; ++i)
            t.insert(Qt::Key_A + i, letters[i]);
        return t;
    }();
    return table;
}

const QHash<int, int>& sdlTable()
{
    // Keys with a character use its code; the others go through sdlScancodeKey.
    static const QHash<int, int> table = [] {
        QHash<int, int> t{
            {Qt::Key_Space, 32},
            {Qt::Key_Escape, 27},
            {Qt::Key_Tab, 9},
            {Qt::Key_Backspace, 8},
            {Qt::Key_Return, 13},
            {Qt::Key_Enter, sdlScancodeKey(88)},
            {Qt::Key_Insert, sdlScancodeKey(73)},
            {Qt::Key_Delete, 127},
            {Qt::Key_Pause, sdlScancodeKey(72)},
            {Qt::Key_Print, sdlScancodeKey(70)},
            {Qt::Key_Right, sdlScancodeKey(79)},
            {Qt::Key_Left, sdlScancodeKey(80)},
            {Qt::Key_Down, sdlScancodeKey(81)},
            {Qt::Key_Up, sdlScancodeKey(82)},
            {Qt::Key_Shift, sdlScancodeKey(225)},
        };
        for (int i = 0; i < 10; ++i)
            t.insert(Qt::Key_0 + i, '0' + i);
        // Letters map to lower case whatever the Shift state: Key_A (65) gives 97.
        for (int i = 0; i < 26; ++i)
            t.insert(Qt::Key_A + i, 'a' + i);
        return t;
    }();
    return table;
}

const QHash<quint32, int>& scanTable()
{
    static const QHash<quint32, int> table = [] {
        QHash<quint32, int> t;
        // X11 key codes of a to z, in letter order; SDL scancodes 4 to 29.
        const quint32 letters[26] = {38, 56, 54, 40, 26, 41, 42, 43, 31, 44, 45, 46, 58,
                                     57, 32, 33, 24, 27, 39, 28, 30, 55, 25, 53, 29, 52};
        // The array index is the letter's place in the alphabet: X11 code 40 is at index 3, d, and
        // gives 4 + 3 = 7.
        for (int i = 0; i < 26; ++i)
            t.insert(letters[i], 4 + i);
        // Digits 1 to 9 and 0 sit on X11 codes 10 to 19, SDL scancodes 30 to 39.
        for (int i = 0; i < 10; ++i)
            t.insert(quint32(10 + i), 30 + i);
        return t;
    }();
    return table;
}

} // namespace

int qtKeyToLinuxKeyCode(int qtKey)
{
    return linuxTable().value(qtKey, 0);
}

int qtKeyToSdlKeyCode(int qtKey)
{
    return sdlTable().value(qtKey, 0);
}

int scanCodeToSdlScanCode(quint32 nativeScanCode)
{
    return scanTable().value(nativeScanCode, 0);
}

int linuxKeyTableSize()
{
    // 14 listed keys and 26 letters make 40. A duplicate key would overwrite its predecessor and
    // lower the count.
    return linuxTable().size();
}

int sdlKeyTableSize()
{
    // 15 listed keys, 10 digits and 26 letters make 51.
    return sdlTable().size();
}

int scanCodeTableSize()
{
    // 26 letters and 10 digits make 36.
    return scanTable().size();
}
