/*
 * Gives each setting's key a single spelling, identical to its constant's name, for the code that
 * loads and stores it.
 */
#pragma once
// The keys of "set.ini". Plain character constants, so they are ready before
// any option object copies them during static initialisation.
namespace SettingKeys {
// These texts are what saved files contain. If one is changed, the value stored under the old text
// is no longer found and an IntOption falls back to its default. QSettings treats a slash in a key
// as a group separator, so a key with one would land in another section of the file.
inline constexpr char cBox_main_p_cloud[] = "cBox_main_p_cloud";
inline constexpr char cBox_main_f_cloud[] = "cBox_main_f_cloud";
inline constexpr char cBox_min_p_cloud[] = "cBox_min_p_cloud";
inline constexpr char cBox_min_f_cloud[] = "cBox_min_f_cloud";
inline constexpr char hs_main_cloud[] = "hs_main_cloud";
inline constexpr char hs_min_cloud[] = "hs_min_cloud";
inline constexpr char cBox_AllType[] = "cBox_AllType";
inline constexpr char rb_main_float[] = "rb_main_float";
inline constexpr char cb_main_selected[] = "cb_main_selected";
inline constexpr char cb_trans[] = "cb_trans";
inline constexpr char cb_trans2[] = "cb_trans2";
inline constexpr char cb_ControlTop[] = "cb_ControlTop";
inline constexpr char cb_directOp[] = "cb_directOp";
inline constexpr char cb_displayInput[] = "cb_displayInput";
inline constexpr char cb_KIVinput[] = "cb_KIVinput";
inline constexpr char cb_black[] = "cb_black";
inline constexpr char cb_always[] = "cb_always";
inline constexpr char cb_wifi[] = "cb_wifi";
inline constexpr char cb_install[] = "cb_install";
inline constexpr char ed_jpg[] = "ed_jpg";
inline constexpr char ed_mp4[] = "ed_mp4";
inline constexpr char groupsSelect[] = "groupsSelect";
inline constexpr char onlySelected[] = "onlySelected";
inline constexpr char showHorizon[] = "showHorizon";
inline constexpr char showMax[] = "showMax";
// Options.cpp builds no object for this key or the next, so neither has a shared value in memory
// there.
inline constexpr char same_key[] = "same_key";
inline constexpr char same_mouse[] = "same_mouse";
} // namespace SettingKeys
