#pragma once
// The process-wide option objects, one per key of "set.ini", each named after
// its key and loaded during static initialisation, before the application
// object exists. "same_key" and "same_mouse" belong to the settings dialog.
#include "foundation/BoolOption.h"
#include "foundation/IntOption.h"
#include "foundation/StringOption.h"

#include <QRectF>

extern IntOption cBox_main_p_cloud;
extern IntOption cBox_main_f_cloud;
extern IntOption cBox_min_p_cloud;
extern IntOption cBox_min_f_cloud;
extern IntOption hs_main_cloud;
extern IntOption hs_min_cloud;
extern IntOption cBox_AllType;
extern BoolOption rb_main_float;
extern BoolOption cb_main_selected;
extern BoolOption cb_trans;
extern BoolOption cb_trans2;
extern BoolOption cb_ControlTop;
extern BoolOption cb_directOp;
extern BoolOption cb_displayInput;
extern BoolOption cb_KIVinput;
extern BoolOption cb_black;
extern BoolOption cb_always;
extern BoolOption cb_wifi;
extern BoolOption cb_install;
extern StringOption ed_jpg;
extern StringOption ed_mp4;
extern BoolOption groupsSelect;
extern BoolOption onlySelected;
extern BoolOption showHorizon;
extern BoolOption showMax;

inline constexpr double smallTileBaseWidth = 101;
inline constexpr double smallTileBaseHeight = 191;

// One small tile at the origin: the base size scaled by (hs_min_cloud + 100) / 100.
QRectF smallTileRect();
