#pragma once

#include "app/Result.h"
#include "package/TestInfoReader.h"

#include <QString>

#include <functional>

/// A package made ready in the working folder "Data".
struct LoadedExamPackage
{
    QString packagePath;     ///< the file the student chose
    TestInfoContent content; ///< its "TestInfo.Inf"
    Status dataBankStatus;   ///< a failed DataBank index write, for the caller to report; the load stands
};

/// The progress caption while a package is made ready.
inline const QString kPreparingPackageCaption = QStringLiteral("시험지 데이터를 준비중 입니다..");

/// What the student is told when a package cannot be opened.
QString PackageLoadFailureMessage(const QString& error);

/// Reports progress from 0 to 100.
using LoadProgress = std::function<void(int position)>;

/// Unpacks an exam package the way the client works with it: empties baseFolder + "Data",
/// copies the package there as "TestData.Zip", unpacks every entry under its bare name with the
/// package password, reads "TestInfo.Inf" and records the package in the DataBank. Fails with a
/// readable message when the file is missing, cannot be unpacked (wrong password, damage) or
/// holds an unreadable "TestInfo.Inf"; the folder then holds no exam.
Result<LoadedExamPackage> LoadExamPackageFiles(const QString& packagePath, const QString& baseFolder,
                                               const QString& password, const LoadProgress& progress = {});
