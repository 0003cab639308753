#pragma once

#include "package/TestInfoType.h"
#include "scoring/ScoreRecord.h"
#include "server/EncodedFormField.h"
#include "server/FormField.h"
#include "server/SignedInUser.h"

#include <QDateTime>
#include <QString>

#include <optional>

/// The score record post: the form the server stores a submitted exam from, and the record id
/// it answers with.
class ScoreUploadForm
{
public:
    /// The fields in the order the server reads them: cmd, guid, title, subject, userid, academy,
    /// avrg, qtotal, ca, na, st, et, qmaxno, qnotype, then Q/A/SA/OX for each question.
    /// The guid carries the moment of the post, so a retry of the same form is the same record.
    static FormFields build(const ScoreRecord& record, const TestInfoType& exam, const SignedInUser& user,
                            int choiceCount, const QDateTime& postedAt);

    /// The exam's guid, "_" and postedAt as "yyyyMMddhhmmss".
    static QString guidValue(const QString& examGuid, const QDateTime& postedAt);

    /// The fields as they go on the wire: names as they are, values in code page 949.
    static EncodedFormFields encode(const FormFields& fields);

    /// The record id in a reply: the whole reply with every "<LID>" and "</LID>" removed, text around
    /// them kept. None when the reply has no "<LID>", i.e. the record was not stored.
    static std::optional<QString> recordIdOf(const QString& reply);
};
