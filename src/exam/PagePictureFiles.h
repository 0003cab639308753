#pragma once

#include "package/TestInfoType.h"

#include <QStringList>

/// The picture file of every page of an exam whose pages are pictures, in page order, as the
/// page turns name them; it stops at the last page the exam names a file for. Empty for any other
/// kind of exam. The page view decodes the neighbours of the page shown from this list.
QStringList PagePictureFiles(const TestInfoType& info, const QString& dataFolder);
