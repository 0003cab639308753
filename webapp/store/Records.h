#pragma once

#include <QList>
#include <QString>

namespace webapp {

/// An account. level is one letter; "X" means the account waits for a teacher's approval.
struct UserRecord
{
    QString userId;
    QString passwordHash; ///< Argon2id, in libsodium's self-describing text form
    QString level;
    QString name;
    QString school;
    QString className;
    QString academy;
    QString groupId;
    qint64 createdAt = 0;

    /// Levels that author and upload exams and see their group's results.
    bool isAuthor() const
    {
        return level == QLatin1String("T") || level == QLatin1String("W") || level == QLatin1String("S");
    }
    bool isApproved() const { return !level.isEmpty() && level != QLatin1String("X"); }
};

/// A catalogue entry. The file is packages/<id>-<revision>.qtz in the data folder.
struct PackageRecord
{
    qint64 id = 0;
    QString guid;
    QString groupId;
    QString uploader;
    QString title;
    QString subject;
    QString grade;
    qint64 revision = 0; ///< 0 until the first file is in place; then a random number unique to the upload
    qint64 size = 0;
    qint64 uploadedAt = 0;
};

struct PackagePage
{
    QList<PackageRecord> rows;
    qint64 total = 0; ///< entries matching the search, over all pages
};

/// One question of a score record, as posted.
struct ScoreAnswer
{
    int number = 0;
    QString type;
    QString answer;
    QString key;
    QString mark; ///< "O" or "X"
};

/// A score record as the client posts it.
struct ScoreSubmission
{
    QString userId;
    QString guid;     ///< as posted: the exam's guid, "_" and the moment of the post
    QString examGuid; ///< the exam's guid alone, which groups records of one exam
    QString title;
    QString subject;
    QString academy;
    int avrg = 0;
    int qtotal = 0;
    int ca = 0;
    int na = 0;
    int choiceCount = 0;
    QString startedAt; ///< "YYYY-MM-DD HH:NN:SS" as posted
    QString endedAt;
    QList<ScoreAnswer> answers;
};

/// A stored score record.
struct StoredScore
{
    qint64 id = 0;
    qint64 receivedAt = 0;
    ScoreSubmission record;
};

/// A page of someone's score history.
struct ScoreHistory
{
    QList<StoredScore> rows; ///< without their answers
    qint64 total = 0;
};

/// An exam that students of a group have taken.
struct GroupExam
{
    QString examGuid;
    QString title;
    QString subject;
    int students = 0;
    int records = 0;
    qint64 lastReceivedAt = 0;
};

/// One student's latest attempt at an exam.
struct StudentResult
{
    QString userId;
    QString name;
    QString className;
    int attempts = 0;
    StoredScore latest; ///< without its answers
};

/// How many of the students' latest attempts got one question right.
struct QuestionShare
{
    int number = 0;
    int right = 0;
    int total = 0;
};

struct GroupExamReport
{
    QString examGuid;
    QString title;
    QList<StudentResult> students;
    QList<QuestionShare> questions;
};

} // namespace webapp
