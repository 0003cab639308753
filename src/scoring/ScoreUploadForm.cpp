/*
 * Builds the score post from a ScoreRecord, the exam record and the signed-in user, turns it into
 * wire bytes, and reads the record id from the server's reply. build lays out the fixed fields,
 * then four fields per question. encode produces the bytes the outbox keeps and every later
 * attempt resends. recordIdOf decides whether the server stored the post.
 */
#include "ScoreUploadForm.h"

#include "app/Cp949.h"
#include "server/ServerReply.h"

namespace {

const QString kPostTimeFormat = QStringLiteral("yyyyMMddhhmmss");
const QString kExamTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

FormField field(const char* name, const QString& value)
{
    return {QLatin1String(name), value};
}

void appendResultLines(FormFields& fields, const ScoreRecord& record)
{
    // The smaller of ResultCount and the list size bounds the loop, so ResultCount 5 with 3 lines
    // posts only questions 1 to 3.
    const int count = std::min<int>(record.ResultCount, static_cast<int>(record.ResultLines.size()));
    for (int i = 1; i <= count; ++i) {
        const ResultLine& line = record.ResultLines.at(i - 1);
        const QString n = QString::number(i);
        // Question 2 yields the fields Q2, A2, SA2 and OX2, in that order.
        fields.append({u'Q' + n, line.type});
        fields.append({u'A' + n, line.answer});
        fields.append({QStringLiteral("SA") + n, line.key});
        fields.append({QStringLiteral("OX") + n, line.mark});
    }
}

} // namespace

QString ScoreUploadForm::guidValue(const QString& examGuid, const QDateTime& postedAt)
{
    // The time goes to the second, so two posts of one exam within the same second get the same
    // guid.
    return examGuid + u'_' + postedAt.toString(kPostTimeFormat);
}

FormFields ScoreUploadForm::build(const ScoreRecord& record, const TestInfoType& exam, const SignedInUser& user,
                                  int choiceCount, const QDateTime& postedAt)
{
    FormFields fields{
        field("cmd", QStringLiteral("run")),
        field("guid", guidValue(exam.guid, postedAt)),
        field("title", exam.title),
        field("subject", exam.subject),
        field("userid", user.userId),
        field("academy", user.academy),
        field("avrg", record.avrg),
        field("qtotal", record.qtotal),
        field("ca", record.ca),
        field("na", record.na),
        field("st", exam.startTime.toString(kExamTimeFormat)),
        field("et", exam.endTime.toString(kExamTimeFormat)),
        field("qmaxno", record.qtotal),
        field("qnotype", QString::number(choiceCount)),
    };
    appendResultLines(fields, record);
    return fields;
}

EncodedFormFields ScoreUploadForm::encode(const FormFields& fields)
{
    EncodedFormFields encoded;
    encoded.reserve(fields.size());
    for (const FormField& field : fields) {
        // Names go through toLatin1, which holds only because every name built here is ASCII.
        encoded.append({field.name.toLatin1(), Cp949::encode(field.value)});
    }
    return encoded;
}

std::optional<QString> ScoreUploadForm::recordIdOf(const QString& reply)
{
    const QString begin = QLatin1String(ReplyMarkers::kRecordIdBegin);
    // Only the begin marker decides success; the end marker is removed if present.
    if (!reply.contains(begin)) {
        return std::nullopt;
    }
    QString id = reply;
    // remove takes out every occurrence, so "<LID>17</LID>" gives "17".
    id.remove(begin);
    id.remove(QLatin1String(ReplyMarkers::kRecordIdEnd));
    return id;
}
