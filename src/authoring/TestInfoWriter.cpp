/*
 * Builds the exam's INI description from a PackageDraft and writes it to disk. TestInfoBytes fills
 * one IniProfile in code page 949 through three section writers, called in the order info, data,
 * test, and WriteTestInfoFile writes those bytes over the target file. EncodeMessage keeps the
 * message on one INI line. LetterOfTypeCell gives callers the type letter of an answer-key grid
 * cell.
 */
#include "TestInfoWriter.h"

#include "app/IniProfile.h"
#include "app/SharedHelpers.h"

#include <QFile>

namespace {

const QString kInfo = QStringLiteral("info");
const QString kData = QStringLiteral("data");
const QString kTest = QStringLiteral("test");

void writeInfoSection(IniProfile& ini, const PackageDraft& draft)
{
    ini.writeString(kInfo, QStringLiteral("guid"), draft.guid);
    ini.writeString(kInfo, QStringLiteral("title"), draft.title);
    ini.writeString(kInfo, QStringLiteral("subject"), draft.subject);
    ini.writeString(kInfo, QStringLiteral("cat"), draft.subject);
    ini.writeString(kInfo, QStringLiteral("message"), EncodeMessage(draft.message));
    ini.writeString(kInfo, QStringLiteral("target"), draft.target);
}

void writeDataSection(IniProfile& ini, const PackageDraft& draft)
{
    // "pages" holds the count, and keys image1 to imageN keep the page order: two pages write
    // pages=2, image1 and image2.
    ini.writeString(kData, QStringLiteral("pages"), QString::number(draft.pages.size()));
    for (qsizetype i = 0; i < draft.pages.size(); ++i) {
        ini.writeString(kData, QStringLiteral("image") + QString::number(i + 1), draft.pages.at(i));
    }
    // An absent optional writes no key at all, while a present but empty one writes the key with
    // an empty value.
    if (draft.audio) {
        ini.writeString(kData, QStringLiteral("audio"), *draft.audio);
    }
    if (draft.study) {
        ini.writeString(kData, QStringLiteral("study"), *draft.study);
    }
}

void writeTestSection(IniProfile& ini, const PackageDraft& draft)
{
    // "max" is the question count, so the numbered keys below run from 1 to max.
    ini.writeString(kTest, QStringLiteral("max"), QString::number(draft.questions.size()));
    ini.writeString(kTest, QStringLiteral("selnums"), QString::number(draft.choiceCount));
    ini.writeString(kTest, QStringLiteral("testtime"), draft.testTime);
    for (qsizetype i = 0; i < draft.questions.size(); ++i) {
        const DraftQuestion& q = draft.questions.at(i);
        // Each answer is stored under its 1-based number as "letter:answer", and an empty letter
        // becomes "S": question 3 with no letter and answer "2" writes 3=S:2.
        const QString letter = q.letter.isEmpty() ? QStringLiteral("S") : q.letter;
        ini.writeString(kTest, QString::number(i + 1), letter + u':' + q.answer);
    }
}

} // namespace

QString LetterOfTypeCell(const QString& typeCell)
{
    // A cell "X,M" gives "M"; when the second field comes back empty, the result is "S".
    const QString letter = ExtractField(typeCell, u',', 2);
    return letter.isEmpty() ? QStringLiteral("S") : letter;
}

QString EncodeMessage(const QString& message)
{
    QString stored = message;
    // A bare LF or CR would end the INI line and cut the message, so they are stored the same way.
    stored.replace(QStringLiteral("\r\n"), QStringLiteral("@1310"));
    stored.replace(u'\n', QStringLiteral("@1310"));
    stored.replace(u'\r', QStringLiteral("@1310"));
    return stored;
}

QByteArray TestInfoBytes(const PackageDraft& draft)
{
    IniProfile ini(IniProfile::Encoding::Cp949);
    writeInfoSection(ini, draft);
    writeDataSection(ini, draft);
    writeTestSection(ini, draft);
    return ini.toBytes();
}

Status WriteTestInfoFile(const PackageDraft& draft, const QString& path)
{
    QFile file(path);
    const QByteArray bytes = TestInfoBytes(draft);
    // A failed open, a short write or a failed flush all give a failure naming the path and
    // QFile's error text; success returns an empty Status.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        return Status::failure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
    return {};
}
