/*
 * Shared builders for the authoring tests: writing and reading fixture files, an answer grid with
 * five answers per type, and a complete draft exam whose page, audio and explanation files are
 * created under a given folder. composedExam fills its grid through fiveOfEachType, which pairs
 * each cell of TypeCells() with the answer list at the same position.
 */
#pragma once

#include "authoring/AuthoringDraft.h"
#include "authoring/AuthoringLists.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

namespace AuthoringFixtures {

inline const QString kPassword = QStringLiteral("1234@5678@9012");

/// Writes a file (and its folder) and returns its path.
inline QString writeFile(const QString& path, const QByteArray& bytes)
{
    // The parent folder is created first, so nested paths such as pages/... can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed open or a short write ends the whole test run, since every later check would depend
    // on the missing file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write fixture %s", qPrintable(path));
    }
    return path;
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array instead of a failure.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Five questions of each type, in the order of TypeCells().
inline QList<AnswerGridRow> fiveOfEachType()
{
    // TypeCells() may have at most four entries, one for each answer list; with four entries the
    // result has 20 rows, grouped by type.
    const QStringList cells = TypeCells();
    const QList<QStringList> answers = {
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")},
        {QStringLiteral("서울"), QStringLiteral("photosynthesis"), QStringLiteral("3.14"), QStringLiteral("세종대왕"),
         QStringLiteral("H2O")},
        {QStringLiteral("2,4"), QStringLiteral("1,5"), QStringLiteral("3,4"), QStringLiteral("1,2,3"),
         QStringLiteral("5,1")},
        {QStringLiteral("1,3"), QStringLiteral("2,4"), QStringLiteral("1,2,5"), QStringLiteral("3,5"),
         QStringLiteral("4,5")},
    };
    QList<AnswerGridRow> rows;
    for (qsizetype type = 0; type < cells.size(); ++type) {
        for (const QString& answer : answers.at(type)) {
            rows.append({cells.at(type), answer});
        }
    }
    return rows;
}

/// A complete exam: three pages, audio, an explanation file, a two-line message and twenty
/// questions, its source files below sourceFolder.
inline AuthoringDraft composedExam(const QString& sourceFolder)
{
    const QDir source(sourceFolder);
    AuthoringDraft draft;
    draft.title = QStringLiteral("1학기 중간고사 영어");
    draft.category = QStringLiteral("영어");
    draft.grade = QStringLiteral("고2");
    draft.questionCountText = QStringLiteral("20");
    draft.testTimeText = QStringLiteral("50분");
    draft.choiceIndex = 1;
    // Pages sit in two different folders, mix .jpg and .png, and one has a Hangul name; their
    // contents are short text tags, not real images.
    draft.pageFiles = {writeFile(source.filePath(QStringLiteral("pages/문제1.jpg")), "JPEG page one"),
                       writeFile(source.filePath(QStringLiteral("pages/p2.png")), "PNG page two"),
                       writeFile(source.filePath(QStringLiteral("more/p3.jpg")), "JPEG page three")};
    draft.audioPath = writeFile(source.filePath(QStringLiteral("audio/듣기.mp3")), "ID3 audio");
    draft.studyPath = writeFile(source.filePath(QStringLiteral("study/해설.pdf")), "%PDF explanation");
    // The message separates its two lines with CR LF.
    draft.message = QStringLiteral("시험 시간을 지키세요.\r\n휴대폰은 끄세요.");
    draft.rows = fiveOfEachType();
    return draft;
}

} // namespace AuthoringFixtures
