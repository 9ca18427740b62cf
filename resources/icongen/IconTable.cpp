/*
 * Lists the images to generate, each as a relative file name, a pixel size and a function that
 * paints it. Small factories bind glyph, colours and weights to the routines of Artwork.h and
 * return a callable that still needs a painter and a size. iconTable builds the list once, without
 * painting anything; drawing happens when a caller invokes an entry's function. Adding or
 * restyling an image therefore normally means editing one row.
 */
#include "resources/icongen/IconTable.h"

#include "resources/icongen/Artwork.h"

#include <QPainter>

using namespace artwork;

namespace {

using Draw = std::function<void(QPainter&, QSize)>;

// Binds glyphIcon to its look. The inset is in pixels of the image, so 2 in a 40 pixel image
// leaves 36 for the glyph, and 3 in a 50 pixel one leaves 44. The stroke is in design units and
// shrinks with the image, which is why the small marks of 16 or 20 pixels ask for 2.4 or 2.8: at
// 16 pixels without inset, 2.8 units are about 1.9 pixels, while 2 would be 1.3.
Draw glyph(Glyph g, const QColor& c, qreal inset = 2, qreal stroke = 2)
{
    // Captures by copy, and that includes `c`, although it is a reference parameter. The callable
    // outlives this call, so capturing by reference would leave it pointing at arguments that are
    // gone.
    return [=](QPainter& p, QSize s) { glyphIcon(p, s, g, c, inset, stroke); };
}

// The painted title bar sits on the primary colour and highlights the whole
// image on hover, so the glyph stays small and light in a wider area.
Draw titleBarIcon(Glyph g)
{
    // The inset is worked out from the height so that 14 pixels remain for the glyph: for 32 it is
    // (32 - 14) / 2 = 9. Dividing by 2.0 keeps the half pixel of an odd height. The image must be
    // higher than 14 pixels, or nothing is left to draw in.
    return [=](QPainter& p, QSize s) { glyphIcon(p, s, g, white, (s.height() - 14) / 2.0, 2.2); };
}

// Takes the disc's fill first and the glyph's own colour last; the table uses both white on a
// colour and the reverse, so swapping them still compiles but inverts the icon.
Draw disc(const QColor& fill, Glyph g, const QColor& fg)
{
    return [=](QPainter& p, QSize s) { discIcon(p, s, fill, g, fg); };
}

// No glyph colour to choose here, as tileIcon paints it in white; the fill has to be dark enough
// for that.
Draw tile(const QColor& fill, Glyph g)
{
    return [=](QPainter& p, QSize s) { tileIcon(p, s, fill, g); };
}

// The flag marks the strips of close buttons, and in the table it goes with the cross. The other
// window buttons pass false.
Draw strip(Glyph g, bool closeButton)
{
    return [=](QPainter& p, QSize s) { titleStrip(p, s, g, closeButton); };
}

// `state` follows addPhoneCard: 0 normal, 1 hover, 2 pressed. The rows list Click before Hover, so
// their numbers run 0, 2, 1 and not in sequence.
Draw card(int state, bool freeOffer)
{
    return [=](QPainter& p, QSize s) { addPhoneCard(p, s, state, freeOffer); };
}

const QSize titleIcon(40, 32);
// Twice the displayed size, so the picture keeps its detail on a high-density screen. The same
// holds for mainButton.
const QSize toolButton(40, 40); // drawn at 20 x 20 by the control window's buttons
const QSize mainButton(50, 50); // shown at 25 x 25
// Four square frames in a row, 4 x 27 = 108. The width must remain four times the frame width, or
// the style sheet's cuts would no longer fall between frames.
const QSize titleFrames(108, 27);
// Portrait format, 9 to 16, shared by the two overlays so that both cover a tile's picture alike.
const QSize tileOverlaySize(180, 320);
// Shared by six cards, three states with the free offer and three without; a common size keeps the
// card from jumping when its state changes.
const QSize coverCard(505, 345);

} // namespace

// Returns a reference to the one table, which lives until the program ends, so callers may keep
// pointers to its entries. The order of the rows is merely for reading, grouped by folder.
const std::vector<IconEntry>& iconTable()
{
    // Built on the first call, and C++ makes that safe even if several threads arrive together.
    // The factories copy their palette colours at this moment, so the first call belongs after
    // static initialisation, from main onwards. Names are used literally, odd spellings included:
    // correcting one here renames the image, and whatever refers to it must follow.
    static const std::vector<IconEntry> table = {
        {"APK.png", {48, 48}, tile(success, Glyph::Package)},
        {"SoftwareIco.png", {64, 64}, logo},
        {"adb.png", {32, 32}, glyph(Glyph::Usb, primary)},
        {"arrow-image.png", {20, 20}, glyph(Glyph::ChevronDown, primary, 1, 2.4)},
        {"checked_icon.png", {16, 16}, glyph(Glyph::Tick, primary, 0, 2.8)},
        {"checked_icon1.png", {16, 16}, tile(primary, Glyph::Tick)},
        {"close.png", titleIcon, titleBarIcon(Glyph::Cross)},
        {"control.png", tileOverlaySize,
         [](QPainter& p, QSize s) {
             // The caption reads "being controlled". A lambda is written out because tileOverlay
             // takes a caption and a veil strength that none of the factories bind; it captures
             // nothing, since its arguments are constants.
             tileOverlay(p, s, badge, Glyph::Pointer, QStringLiteral("控制中"), 70);
         }},
        {"corver.png", {277, 591}, usbTutorial},
        {"disconnect.png", tileOverlaySize,
         [](QPainter& p, QSize s) {
             // The caption reads "connection lost". The veil value of 110 against 70 above sets
             // this state apart from a tile that is merely being controlled. Both literals need
             // the source to be read as UTF-8.
             tileOverlay(p, s, purple, Glyph::CloudOff, QStringLiteral("连接已断开"), 110);
         }},
        {"file_icon.png", {32, 32}, glyph(Glyph::File, info)},
        {"folder_icon.png", {32, 32}, glyph(Glyph::Folder, warning, 1)},
        {"head.png", {281, 30}, listHeader},
        {"home.png", {32, 32}, glyph(Glyph::Home, primary)},
        {"home1.png", {32, 32}, glyph(Glyph::Home, white)},
        {"info.png", {32, 32}, disc(primary, Glyph::InfoLetter, white)},
        {"max.png", titleIcon, titleBarIcon(Glyph::Maximise)},
        {"maxTomin.png", titleIcon, titleBarIcon(Glyph::Unmaximise)},
        {"min.png", titleIcon, titleBarIcon(Glyph::Minimise)},

        // Tool buttons sit on the primary colour, except the search button,
        // which sits inside a light line edit.
        {"btn/btn_adb.png", toolButton, glyph(Glyph::Usb, white)},
        {"btn/btn_add.png", toolButton, glyph(Glyph::Plus, white)},
        {"btn/btn_apk.png", toolButton, glyph(Glyph::Package, white)},
        {"btn/btn_app.png", toolButton, glyph(Glyph::Apps, white)},
        {"btn/btn_clockwise.png", toolButton, glyph(Glyph::RotateClockwise, white)},
        {"btn/btn_file.png", toolButton, glyph(Glyph::Restore, white)},
        {"btn/btn_fix.png", toolButton, glyph(Glyph::Window, white)},
        {"btn/btn_gps.png", toolButton, glyph(Glyph::Pin, white)},
        {"btn/btn_home.png", toolButton, glyph(Glyph::Home, white)},
        {"btn/btn_jpg.png", toolButton, glyph(Glyph::Camera, white)},
        {"btn/btn_key.png", toolButton, glyph(Glyph::Keyboard, white)},
        {"btn/btn_last.png", toolButton, glyph(Glyph::Previous, white)},
        {"btn/btn_more.png", toolButton, glyph(Glyph::More, white)},
        {"btn/btn_newphone.png", toolButton, glyph(Glyph::NewPhone, white)},
        {"btn/btn_next.png", toolButton, glyph(Glyph::Next, white)},
        {"btn/btn_paste.png", toolButton, glyph(Glyph::Clipboard, white)},
        {"btn/btn_reboot.png", toolButton, glyph(Glyph::Power, white)},
        {"btn/btn_return.png", toolButton, glyph(Glyph::Back, white)},
        {"btn/btn_search.png", toolButton, glyph(Glyph::Search, primary, 2, 2.4)},
        {"btn/btn_send.png", toolButton, glyph(Glyph::Send, white)},
        {"btn/btn_shake.png", toolButton, glyph(Glyph::Shake, white)},
        {"btn/btn_shortmsg.png", toolButton, glyph(Glyph::Chat, white)},
        {"btn/btn_task.png", toolButton, glyph(Glyph::Task, white)},
        {"btn/btn_trans_toh.png", toolButton, glyph(Glyph::ToLandscape, white)},
        {"btn/btn_trans_tov.png", toolButton, glyph(Glyph::ToPortrait, white)},
        {"btn/btn_upload.png", toolButton, glyph(Glyph::Upload, white)},
        {"btn/btn_vol1.png", toolButton, glyph(Glyph::VolumeUp, white)},
        {"btn/btn_vol2.png", toolButton, glyph(Glyph::VolumeDown, white)},
        {"btn/btn_wifi.png", toolButton, glyph(Glyph::Signal, white)},

        {"clips/clear.png", toolButton, glyph(Glyph::Broom, primary)},
        {"clips/direct_paste.png", {131, 123}, [](QPainter& p, QSize s) { pasteRule(p, s, false); }},
        {"clips/help.png", {32, 32}, disc(white, Glyph::Question, primary)},
        {"clips/ico_del.png", toolButton, glyph(Glyph::Trash, danger)},
        {"clips/indirect_paste.png", {131, 123}, [](QPainter& p, QSize s) { pasteRule(p, s, true); }},
        {"clips/lock.png", toolButton, glyph(Glyph::Lock, primary)},
        {"clips/unlock.png", toolButton, glyph(Glyph::Unlock, info)},

        // The floating tool window is light, so its glyphs are in colour.
        {"float/close.png", mainButton, glyph(Glyph::Cross, primary, 4)},
        {"float/control.png", mainButton, glyph(Glyph::ZoomIn, primary, 3)},
        {"float/drag.png", {15, 25}, grip},
        {"float/home.png", mainButton, glyph(Glyph::Home, primary, 3)},
        {"float/install.png", mainButton, glyph(Glyph::Upload, primary, 3)},
        {"float/paste.png", mainButton, glyph(Glyph::Clipboard, primary, 3)},
        {"float/return.png", mainButton, glyph(Glyph::Back, primary, 3)},
        {"float/task.png", mainButton, glyph(Glyph::Task, primary, 3)},

        {"ico/logo.png", {128, 128}, logo},

        {"main/APP.png", mainButton, glyph(Glyph::Cart, white, 3)},
        {"main/NewAddCloudPhone.png", coverCard, card(0, true)},
        {"main/NewAddCloudPhoneClick.png", coverCard, card(2, true)},
        {"main/NewAddCloudPhoneHover.png", coverCard, card(1, true)},
        {"main/adb.png", mainButton, glyph(Glyph::Gift, white, 3)},
        {"main/addCloudPhone.png", coverCard, card(0, false)},
        {"main/addCloudPhoneClick.png", coverCard, card(2, false)},
        {"main/addCloudPhoneHover.png", coverCard, card(1, false)},
        {"main/aux_.png", mainButton, disc(white, Glyph::Question, primary)},
        {"main/devDetect.png", mainButton, glyph(Glyph::Transfer, white, 3)},
        {"main/down.png", {32, 32}, glyph(Glyph::ChevronDown, primary, 2, 2.4)},
        {"main/globalSet.png", mainButton, glyph(Glyph::Gear, white, 3)},
        {"main/input.png", mainButton, glyph(Glyph::Key, white, 3)},
        {"main/pan.png", mainButton, glyph(Glyph::Cloud, white, 3)},
        {"main/upload.png", mainButton, glyph(Glyph::Upload, white, 3)},
        {"main/group/add.png", mainButton, glyph(Glyph::Plus, white, 4)},
        {"main/group/del.png", mainButton, glyph(Glyph::Trash, white, 4)},
        {"main/group/fix.png", mainButton, glyph(Glyph::Pencil, white, 4)},
        {"main/group/scan.png", mainButton, glyph(Glyph::Refresh, white, 4)},

        {"msg/MyMessageBox/information.png", {36, 36}, disc(info, Glyph::InfoLetter, white)},
        {"msg/MyMessageBox/question.png", {36, 36}, disc(primary, Glyph::Question, white)},
        {"msg/MyMessageBox/warnning.png", {36, 36}, [](QPainter& p, QSize s) { warningSign(p, s, warning); }},
        {"msg/MyTitle/close.png", titleFrames, strip(Glyph::Cross, true)},
        {"msg/MyTitle/close1.png", titleFrames, strip(Glyph::Cross, true)},
        {"msg/MyTitle/max.png", titleFrames, strip(Glyph::Maximise, false)},
        {"msg/MyTitle/min.png", titleFrames, strip(Glyph::Minimise, false)},
        {"msg/MyTitle/restore.png", titleFrames, strip(Glyph::Unmaximise, false)},

        // Hot-key status marks of the settings dialog.
        {"same/del.png", {20, 20}, glyph(Glyph::Cross, danger, 1, 2.8)},
        {"same/error.png", {20, 20}, glyph(Glyph::Cross, info, 1, 2.8)},
        {"same/ok.png", {20, 20}, glyph(Glyph::Tick, primary, 1, 2.8)},
    };
    // Hands out the shared table, not a copy; it is const, so a caller can't alter it for others.
    return table;
}
