#pragma once

#include "app/Result.h"
#include "package/TestInfoType.h"

#include <QString>

/// Keeps a local record of every exam loaded on this computer: a copy of the package in
/// "DataBank/" and two index lines in "DataBank.Ini" keyed by the exam's guid
/// ([info] guid=title|grade, [file] guid=package file name). Does nothing without a guid.
/// A failed copy is ignored; a failed index write is returned.
Status RecordInDataBank(const QString& programFolder, const QString& packagePath, const TestInfoType& info);
