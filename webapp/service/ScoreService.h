#pragma once

#include "service/CatalogueService.h"
#include "service/Outcome.h"
#include "store/Records.h"
#include "store/Store.h"

#include <QString>

namespace webapp {

/// A page of a user's score history.
struct HistoryView
{
    UserRecord owner;
    int page = 1;
    int pageCount = 1;
    ScoreHistory history;
};

/// Score records: storing what the client posts, and showing them to the student and the teacher.
class ScoreService
{
public:
    static constexpr int kMaxQuestions = 1000;
    static constexpr int kHistoryPageSize = 30;

    explicit ScoreService(Store& store);

    /// Reads a posted score record (fields in any order) into a submission, checking every field.
    static Result<ScoreSubmission> parseSubmission(const FormValues& form);

    /// Stores the poster's own score record; a repeat of the same guid returns the first id.
    Outcome<qint64> submit(const UserRecord& poster, const FormValues& form);

    /// A report card, for its owner or a teacher of the owner's group.
    Outcome<StoredScore> reportCard(const UserRecord& viewer, const QString& userId, const QString& recordId);

    /// A score history, for its owner or a teacher of the owner's group.
    Outcome<HistoryView> history(const UserRecord& viewer, const QString& userId, int page);

    Outcome<QList<GroupExam>> groupExams(const UserRecord& teacher);
    Outcome<GroupExamReport> groupExamReport(const UserRecord& teacher, const QString& examGuid);

private:
    /// The account whose records are asked for, when the viewer may see them.
    Outcome<UserRecord> ownerFor(const UserRecord& viewer, const QString& userId);

    Store& store_;
};

/// Elapsed time between two "YYYY-MM-DD HH:NN:SS" texts as "hh:nn:ss"; empty when either is unreadable.
QString ElapsedText(const QString& start, const QString& end);

} // namespace webapp
