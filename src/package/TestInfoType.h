#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

/// The exam information record a package reader fills.
struct TestInfoType
{
    QString guid;
    QString pageKind; ///< "IMG", "PDF" or "HTM"
    QString title;
    QString subject;
    QString author;
    QString target;
    QString grade;
    QString message; ///< with real line breaks
    QDateTime startTime;
    QDateTime endTime;
    int pages = 1;
    QStringList image; ///< image[0] is page 1; holds every page name the package declares
    QString audio;

    /// The page file name of a 1-based page, empty when there is none.
    QString imageOf(int page) const { return page >= 1 && page <= image.size() ? image.at(page - 1) : QString(); }
};
