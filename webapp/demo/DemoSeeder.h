#pragma once

#include "WebApp.h"
#include "app/Result.h"

#include <QString>

#include <functional>

namespace webapp {

/// The demo accounts, fixed so that guides and run.sh can name them.
inline const QString kDemoGroup = QStringLiteral("demo");
inline const QString kDemoStudentId = QStringLiteral("student1");
inline const QString kDemoStudentPassword = QStringLiteral("student1234");
inline const QString kDemoTeacherId = QStringLiteral("teacher1");
inline const QString kDemoTeacherPassword = QStringLiteral("teacher1234");

/// Seeds the demo: a student and a teacher of one group, and two exams built with our own package
/// writer and listed in that group's catalogue: a picture exam with listening audio and a PDF exam.
/// Running it again resets the accounts and replaces the exams. Progress and notes go to say().
Status SeedDemo(WebApp& app, const std::function<void(const QString&)>& say);

} // namespace webapp
