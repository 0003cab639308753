#pragma once

#include "app/Result.h"
#include "authoring/TestInfoWriter.h"

#include <QString>
#include <QStringList>

/// The file in an authoring folder that describes the exam; its format is in ExamIni.md.
inline constexpr const char* kExamIniFileName = "exam.ini";

/// An exam read from an authoring folder, ready to stage.
struct ExamSource
{
    PackageDraft draft; ///< everything but the guid
    QStringList files;  ///< bare names inside the folder to pack: the pages, then the audio
};

/// Reads the folder's exam.ini and checks it against the folder: the key, the choice count, and
/// that every page and the audio exist and have names code page 949 can hold.
Result<ExamSource> ReadExamFolder(const QString& folder);
