// The grid's key table and modifier bits, row by row.
#include "phoneview/input/KeyTables.h"

#include <QtTest>

// Feeds Qt key codes and modifier flags as plain integers to two lookup functions and compares the
// numbers they return. The rows pick the ends of the digit and letter ranges, the named keys, and
// keys just outside the table, for which the code must be 0. The functions keep no state the cases
// rely on, so rows can be added in any order.
class TstKeyTables : public QObject {
    Q_OBJECT

private slots:
    void gridKeyCodes_data();
    void gridKeyCodes();
    void modifierBits_data();
    void modifierBits();
};

void TstKeyTables::gridKeyCodes_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("code");
    // Digits and letters follow the keyboard's rows, not the alphabet.
    QTest::newRow("0") << int(Qt::Key_0) << 11;
    // Digits 1 to 9 have the code one above their value, 9 giving 10, and 0 comes after them with
    // 11.
    QTest::newRow("1") << int(Qt::Key_1) << 2;
    QTest::newRow("9") << int(Qt::Key_9) << 10;
    QTest::newRow("A") << int(Qt::Key_A) << 30;
    QTest::newRow("M") << int(Qt::Key_M) << 50;
    QTest::newRow("Q") << int(Qt::Key_Q) << 16;
    QTest::newRow("Z") << int(Qt::Key_Z) << 44;
    QTest::newRow("space") << int(Qt::Key_Space) << 57;
    QTest::newRow("escape") << int(Qt::Key_Escape) << 1;
    QTest::newRow("tab") << int(Qt::Key_Tab) << 15;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 14;
    QTest::newRow("return") << int(Qt::Key_Return) << 28;
    // Qt tells the keypad's Enter from the main Return, and the two keep different codes.
    QTest::newRow("enter") << int(Qt::Key_Enter) << 96;
    QTest::newRow("delete") << int(Qt::Key_Delete) << 111;
    QTest::newRow("insert") << int(Qt::Key_Insert) << 110;
    QTest::newRow("pause") << int(Qt::Key_Pause) << 119;
    QTest::newRow("print") << int(Qt::Key_Print) << 99;
    QTest::newRow("left") << int(Qt::Key_Left) << 105;
    QTest::newRow("up") << int(Qt::Key_Up) << 103;
    QTest::newRow("right") << int(Qt::Key_Right) << 106;
    QTest::newRow("down") << int(Qt::Key_Down) << 108;
    QTest::newRow("shift") << int(Qt::Key_Shift) << 42;
    // Keys outside the table go as their text.
    QTest::newRow("comma") << int(Qt::Key_Comma) << 0;
    QTest::newRow("F1") << int(Qt::Key_F1) << 0;
    QTest::newRow("control") << int(Qt::Key_Control) << 0;
    // In Qt's numbering the colon directly follows 9 and the left bracket directly follows Z, so
    // these two rows catch a range check that reaches one key too far.
    QTest::newRow("next to 9") << int(Qt::Key_Colon) << 0;
    QTest::newRow("next to Z") << int(Qt::Key_BracketLeft) << 0;
}

void TstKeyTables::gridKeyCodes()
{
    QFETCH(int, qtKey);
    QFETCH(int, code);
    QCOMPARE(gridKeyCode(qtKey), code);
}

void TstKeyTables::modifierBits_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("bits");
    QTest::newRow("none") << int(Qt::NoModifier) << 0x1000;
    // 0x1000 is there even without modifiers. Shift adds 0x3, control 0xC0, alt 0x300 and meta
    // 0xC00; together that is 0xFC3, hence 0x1FC3 for all four.
    QTest::newRow("shift") << int(Qt::ShiftModifier) << 0x1003;
    QTest::newRow("ctrl") << int(Qt::ControlModifier) << 0x10C0;
    QTest::newRow("alt") << int(Qt::AltModifier) << 0x1300;
    QTest::newRow("meta") << int(Qt::MetaModifier) << 0x1C00;
    QTest::newRow("all four") << int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                     Qt::MetaModifier)
                              << 0x1FC3;
    // A modifier without bits of its own adds nothing and leaves the base value.
    QTest::newRow("keypad alone") << int(Qt::KeypadModifier) << 0x1000;
}

void TstKeyTables::modifierBits()
{
    QFETCH(int, modifiers);
    QFETCH(int, bits);
    QCOMPARE(int(keyModifierBits(Qt::KeyboardModifiers(modifiers))), bits);
}

QTEST_APPLESS_MAIN(TstKeyTables)
#include "tst_keytables.moc"
