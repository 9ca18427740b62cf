#pragma once
// The names of the client's own files, all relative to the working folder
// except the deployment settings (beside the program). Plain character
// constants, so they are ready during static initialisation (the option
// objects read "set.ini" before main).

inline constexpr char logFileName[] = "log_cloud.txt";
inline constexpr char optionsFileName[] = "set.ini";
inline constexpr char cloudSettingsFileName[] = "set_cloud.ini";
inline constexpr char toolSettingsFileName[] = "setting.ini";
inline constexpr char clipboardHistoryFileName[] = "clipdata.dat";
inline constexpr char gpsHistoryFileName[] = "gpsPosition.txt";
inline constexpr char deviceDatabaseFileName[] = "data_cloud.db";
inline constexpr char deploySettingsFileName[] = "deploy.ini";
