#pragma once

#include <QString>

/// The path in the working folder "Data" of a file the exam information names (a page or the
/// audio). Only the bare name counts, so a name cannot point outside the folder; a file whose name
/// differs only in case is found too, as the package's authors on Windows expect. Empty when the
/// name is empty or has no bare name; otherwise a path that may not exist.
QString DataFilePath(const QString& dataFolder, const QString& name);
