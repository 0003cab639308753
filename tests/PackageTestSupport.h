#pragma once

// Builds small, real exam packages for tests.

#include "authoring/TestInfoWriter.h"
#include "package/PackageArchive.h"

#include <QDir>
#include <QFile>
#include <QString>

inline const QString kTestPackagePassword = QStringLiteral("7301@2646@0915");

inline bool WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

/// Packs a package named `name` into the folder: a "TestInfo.Inf" with the guid, a title of
/// "국어 " + name, target "고1", one page and `questions` answer-key lines. Empty on failure.
inline QString MakeTestPackage(const QString& folder, const QString& name, const QString& guid, int questions,
                               const QString& password = kTestPackagePassword)
{
    const QString source = folder + QStringLiteral("/src-") + name;
    QDir().mkpath(source);
    PackageDraft draft;
    draft.guid = guid;
    draft.title = QStringLiteral("국어 ") + name;
    draft.target = QStringLiteral("고1");
    draft.pages = {QStringLiteral("page1.png")};
    for (int q = 0; q < questions; ++q) {
        draft.questions.append({QStringLiteral("S"), QStringLiteral("1")});
    }
    if (!WriteTestInfoFile(draft, source + QStringLiteral("/TestInfo.Inf")).ok() ||
        !WriteTestFile(source + QStringLiteral("/page1.png"), "not really a png")) {
        return {};
    }
    const QString package = folder + u'/' + name;
    return PackageWriter::packFolder(source, package, password).ok() ? package : QString();
}
