#include "PagePictureFiles.h"

#include "exam/ExamFiles.h"

#include <algorithm>

QStringList PagePictureFiles(const TestInfoType& info, const QString& dataFolder)
{
    QStringList files;
    if (info.pageKind != QLatin1String("IMG")) {
        return files;
    }
    // Pages past the named files have no picture to decode ahead.
    const int named = std::min<qsizetype>(info.pages, info.image.size());
    for (int page = 1; page <= named; ++page) {
        files.append(DataFilePath(dataFolder, info.imageOf(page)));
    }
    return files;
}
