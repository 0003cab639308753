/*
 * Turns a TestInfo.Inf profile into a TestInfoContent. ReadTestInfo loads the file, and
 * ReadTestInfoBytes parses the bytes as code page 949 and fills the content from the [info],
 * [data] and [test] sections in that order. Reading [info] only copies strings and cannot fail.
 * Reading [data] or [test] checks its counts and returns a failure Status, which stops the read
 * before any later section. The smaller public helpers sort the first page name into a page kind,
 * map an answer-key letter to its type code and split one key line.
 */
#include "TestInfoReader.h"

#include "app/IniProfile.h"
#include "app/SharedHelpers.h"

#include <QFile>

namespace {

const QString kInfo = QStringLiteral("info");
const QString kData = QStringLiteral("data");
const QString kTest = QStringLiteral("test");

void readInfoSection(const IniProfile& ini, TestInfoType& info)
{
    info.guid = ini.readString(kInfo, QStringLiteral("guid"));
    info.title = ini.readString(kInfo, QStringLiteral("title"));
    info.subject = ini.readString(kInfo, QStringLiteral("subject"));
    info.target = ini.readString(kInfo, QStringLiteral("target"));
    info.author = ini.readString(kInfo, QStringLiteral("author"));
    info.grade = ini.readString(kInfo, QStringLiteral("grade"));
    // A package without a grade takes its target instead, so target "3" with no grade key gives
    // grade "3".
    if (info.grade.isEmpty()) {
        info.grade = info.target;
    }
    info.message = DecodeMessage(ini.readString(kInfo, QStringLiteral("message")));
}

Status readDataSection(const IniProfile& ini, TestInfoType& info)
{
    // The default is passed as the string "1", and value_or(1) gives 1 again when
    // ParseProfileInteger yields no number. The range check runs before reserve, so a huge
    // declared count is refused before any list is sized by it.
    const std::optional<int> pages =
        ParseProfileInteger(ini.readString(kData, QStringLiteral("pages"), QStringLiteral("1")));
    info.pages = pages.value_or(1);
    if (info.pages < 0 || info.pages > kMaxPages) {
        return Status::failure(
            QStringLiteral("the package declares %1 pages; at most %2 are supported").arg(info.pages).arg(kMaxPages));
    }
    // The kind comes from the image1 key even when pages is 0, so an empty package still gets
    // "IMG".
    info.pageKind = PageKindOf(ini.readString(kData, QStringLiteral("image1")));
    info.image.clear();
    info.image.reserve(info.pages);
    // Keys run image1 to imageN. A missing key reads as an empty string, so image always holds
    // exactly pages entries.
    for (int page = 1; page <= info.pages; ++page) {
        info.image.append(ini.readString(kData, QStringLiteral("image") + QString::number(page)));
    }
    info.audio = ini.readString(kData, QStringLiteral("audio"));
    return {};
}

Status readTestSection(const IniProfile& ini, TestInfoContent& content)
{
    // A missing max key gives 0 questions, which is allowed here; refusing an exam without
    // questions is left to scoring.
    const int count = ini.readInteger(kTest, QStringLiteral("max"), 0);
    if (count < 0 || count > kMaxQuestions) {
        return Status::failure(
            QStringLiteral("the package has %1 questions; 0 to %2 are supported").arg(count).arg(kMaxQuestions));
    }
    // An absent or unparsable selnums falls back to 4 at the assignment below, but a number
    // outside 1 to 10 refuses the package.
    const std::optional<int> choices = ParseProfileInteger(ini.readString(kTest, QStringLiteral("selnums")));
    if (choices && (*choices < 1 || *choices > 10)) {
        return Status::failure(
            QStringLiteral("the package has %1 choices per question; 1 to 10 are supported").arg(*choices));
    }
    content.choiceCount = choices.value_or(4);
    content.questionCount = count;
    content.key.clear();
    content.key.reserve(count);
    // Key lines are read from the keys "1" to "count". A missing line still appends an entry with
    // an empty letter and type 0, so key[q-1] always belongs to question q.
    for (int q = 1; q <= count; ++q) {
        content.key.append(ParseAnswerKeyLine(ini.readString(kTest, QString::number(q))));
    }
    return {};
}

} // namespace

QString PageKindOf(const QString& firstImage)
{
    // The match is case-insensitive and anywhere in the name, so "p1.pdf" gives "PDF". ".PDF" is
    // tested first, so a name containing both extensions is "PDF".
    const QString upper = firstImage.toUpper();
    if (upper.contains(QStringLiteral(".PDF"))) {
        return QStringLiteral("PDF");
    }
    if (upper.contains(QStringLiteral(".MHT"))) {
        return QStringLiteral("HTM");
    }
    return QStringLiteral("IMG");
}

int QuestionTypeOfLetter(const QString& letter)
{
    if (letter == u"S" || letter == u"M") {
        return 1;
    }
    if (letter == u"J") {
        return 2;
    }
    if (letter == u"A") {
        return 3;
    }
    return 0;
}

AnswerKeyLine ParseAnswerKeyLine(const QString& line)
{
    AnswerKeyLine key;
    // Field 1 is the letter and field 2 the answer, so "S:3" gives "S" and "3".
    key.letter = ExtractField(line, u':', 1);
    key.answer = ExtractField(line, u':', 2);
    key.type = QuestionTypeOfLetter(key.letter);
    return key;
}

QString DecodeMessage(const QString& stored)
{
    QString message = stored;
    // Every occurrence of the marker is replaced, not only the first.
    return message.replace(QStringLiteral("@1310"), QStringLiteral("\r\n"));
}

Result<TestInfoContent> ReadTestInfoBytes(const QByteArray& bytes)
{
    const IniProfile ini = IniProfile::fromBytes(bytes, IniProfile::Encoding::Cp949);
    TestInfoContent content;
    readInfoSection(ini, content.info);
    // An early return drops the partly filled content; the caller gets only the failure.
    if (Status data = readDataSection(ini, content.info); !data) {
        return data;
    }
    if (Status test = readTestSection(ini, content); !test) {
        return test;
    }
    return content;
}

Result<TestInfoContent> ReadTestInfo(const QString& iniPath)
{
    QFile file(iniPath);
    // A missing file is parsed as empty bytes rather than reported, so it yields every default. A
    // file that exists but cannot be opened is a failure.
    if (!file.exists()) {
        return ReadTestInfoBytes({});
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return Result<TestInfoContent>::failure(QStringLiteral("cannot read %1: %2").arg(iniPath, file.errorString()));
    }
    return ReadTestInfoBytes(file.readAll());
}
