#pragma once

#include <QString>

#include <array>

/// The folder every working path is built on, with a trailing "/": $ZELTAR_HOME when set;
/// else the executable's folder when writable (a portable install); else the per-user data folder.
/// Created when missing.
QString ProgramFolder();

/// The working folders the program keeps beside itself.
inline constexpr std::array<const char*, 7> kWorkingFolders = {"Data",    "MakeTest", "Exam",    "Temp",
                                                               "TempPdf", "DataBank", "LoadData"};

/// Creates the working folders below the program folder. Returns false when one cannot be made.
bool CreateWorkingFolders(const QString& programFolder);
