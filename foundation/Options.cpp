/*
 * Creates the client's option objects, which read their keys before main starts, and derives the
 * small tile's size from one of them. Within this source file they are built from top to bottom,
 * but the order against static objects of other source files is unspecified, so such objects must
 * not use an option while they are being constructed.
 */
#include "foundation/Options.h"

#include "foundation/SettingKeys.h"

// Built in this order, each reading its key as it is made.
IntOption cBox_main_p_cloud(QLatin1String(SettingKeys::cBox_main_p_cloud), 0);
IntOption cBox_main_f_cloud(QLatin1String(SettingKeys::cBox_main_f_cloud), 0);
IntOption cBox_min_p_cloud(QLatin1String(SettingKeys::cBox_min_p_cloud), 0);
IntOption cBox_min_f_cloud(QLatin1String(SettingKeys::cBox_min_f_cloud), 0);
IntOption hs_main_cloud(QLatin1String(SettingKeys::hs_main_cloud), 0);
IntOption hs_min_cloud(QLatin1String(SettingKeys::hs_min_cloud), 0);
IntOption cBox_AllType(QLatin1String(SettingKeys::cBox_AllType), 0);
// The one switch here that is constructed with true.
BoolOption rb_main_float(QLatin1String(SettingKeys::rb_main_float), true);
BoolOption cb_main_selected(QLatin1String(SettingKeys::cb_main_selected), false);
BoolOption cb_trans(QLatin1String(SettingKeys::cb_trans), false);
BoolOption cb_trans2(QLatin1String(SettingKeys::cb_trans2), false);
BoolOption cb_ControlTop(QLatin1String(SettingKeys::cb_ControlTop), false);
BoolOption cb_directOp(QLatin1String(SettingKeys::cb_directOp), false);
BoolOption cb_displayInput(QLatin1String(SettingKeys::cb_displayInput), false);
BoolOption cb_KIVinput(QLatin1String(SettingKeys::cb_KIVinput), false);
BoolOption cb_black(QLatin1String(SettingKeys::cb_black), false);
BoolOption cb_always(QLatin1String(SettingKeys::cb_always), false);
BoolOption cb_wifi(QLatin1String(SettingKeys::cb_wifi), false);
BoolOption cb_install(QLatin1String(SettingKeys::cb_install), false);
StringOption ed_jpg{QLatin1String(SettingKeys::ed_jpg), QString()};
StringOption ed_mp4{QLatin1String(SettingKeys::ed_mp4), QString()};
BoolOption groupsSelect(QLatin1String(SettingKeys::groupsSelect), false);
BoolOption onlySelected(QLatin1String(SettingKeys::onlySelected), false);
BoolOption showHorizon(QLatin1String(SettingKeys::showHorizon), false);
BoolOption showMax(QLatin1String(SettingKeys::showMax), false);

QRectF smallTileRect()
{
    // hs_min_cloud is a percentage on top of 100: 0 gives 101 x 191, and 50 gives a scale of 150
    // and so 151.5 x 286.5. At -100 the rectangle is empty. The option is read on each call, so a
    // rectangle kept by a caller does not follow a later change.
    const double scale = hs_min_cloud.get() + 100.0;
    return QRectF(0, 0, scale * smallTileBaseWidth / 100, scale * smallTileBaseHeight / 100);
}
