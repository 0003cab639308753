#pragma once

#include "store/Records.h"

#include <QList>
#include <QString>

namespace webapp {

/// The sign-in form of the teacher's page, for a browser that has no session yet.
QString RenderTeacherSignIn(const QString& error);

/// The teacher's page: students waiting for approval, the group's members and its exams.
/// csrfToken goes into every form, so another site cannot make the browser approve anyone.
QString RenderTeacherHome(const UserRecord& teacher, const QList<UserRecord>& members, const QList<GroupExam>& exams,
                          const QString& csrfToken, const QString& notice, const QString& error);

/// One exam's results in the group: each student's latest score and each question's share of
/// right answers, the weakest questions marked.
QString RenderExamReport(const UserRecord& teacher, const GroupExamReport& report);

} // namespace webapp
