/*
 * Turns an authoring folder's exam.ini into a package draft. ReadExamFolder loads the file as
 * strict UTF-8 and copies the [exam] texts, checking that each fits code page 949. It then reads,
 * in order, the choice count, the pages (listed or discovered), the optional audio and the [key]
 * answers. The choice count has to come before the key because choice answers are range-checked
 * against it. Most failures come from iniFailure and so begin with the file name.
 */
#include "ExamIni.h"

#include "app/Cp949.h"
#include "app/IniProfile.h"
#include "exam/AnswerStore.h"
#include "package/TestInfoReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QString kExam = QStringLiteral("exam");
const QString kKey = QStringLiteral("key");

// For example, this gives "exam.ini: pages lists no files".
Status iniFailure(const QString& message)
{
    return Status::failure(QLatin1String(kExamIniFileName) + QStringLiteral(": ") + message);
}

/// INI values are one line, so a written "\n" stands for a line break and "\\" for a backslash.
QString unescapeLineBreaks(const QString& value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // Worked example: the written characters a, backslash, n, b become a, line break, b. A
        // doubled backslash followed by n becomes a literal backslash and n, because the pair is
        // consumed before the n is seen. A backslash before any other character is kept unchanged.
        if (c == u'\\' && i + 1 < value.size() && (value.at(i + 1) == u'n' || value.at(i + 1) == u'\\')) {
            text += value.at(i + 1) == u'n' ? QChar(u'\n') : QChar(u'\\');
            ++i;
        } else {
            text += c;
        }
    }
    return text;
}

/// TestInfo.Inf is code page 949; anything it cannot hold would silently turn into "?".
Status checkEncodable(const QString& what, const QString& value)
{
    if (Cp949::canEncode(value)) {
        return {};
    }
    return iniFailure(QStringLiteral("%1 \"%2\" has characters code page 949 cannot hold").arg(what, value));
}

// A missing "choices" key means 4. A present value must parse to a number from 1 to 10, so "12" or
// "four" fails rather than falling back to the default.
Result<int> readChoiceCount(const IniProfile& ini)
{
    if (!ini.contains(kExam, QStringLiteral("choices"))) {
        return 4;
    }
    const QString text = ini.readString(kExam, QStringLiteral("choices"));
    const std::optional<int> choices = ParseProfileInteger(text);
    if (!choices || *choices < 1 || *choices > 10) {
        return iniFailure(QStringLiteral("choices \"%1\" is not a number from 1 to 10").arg(text));
    }
    return *choices;
}

/// Checks a page or audio name: a plain file directly in the folder that the package can carry.
Status checkFolderFile(const QDir& folder, const QString& what, const QString& name)
{
    // Both separators are refused, so every name stays a bare file name directly in the folder on
    // either platform.
    if (name.contains(u'/') || name.contains(u'\\')) {
        return iniFailure(QStringLiteral("%1 \"%2\" must be a file name without folders").arg(what, name));
    }
    // The comparison ignores case, so "testinfo.inf" would still collide with the file that
    // staging writes on a case-insensitive file system.
    if (name.compare(QLatin1String(kTestInfoFileName), Qt::CaseInsensitive) == 0) {
        return iniFailure(QStringLiteral("%1 cannot be %2; the tool writes that file").arg(what, name));
    }
    // isFile is false for a missing name and for a subfolder, so both are reported here.
    if (!QFileInfo(folder.filePath(name)).isFile()) {
        return iniFailure(QStringLiteral("%1 %2 is not in %3").arg(what, name, folder.path()));
    }
    return checkEncodable(what, name);
}

/// Compares names the way people number pages: digit runs by value, so "p2" comes before "p10",
/// and letters regardless of case. Locale-independent, so the same folder packs the same everywhere.
int compareNaturally(const QString& a, const QString& b)
{
    // Worked example, "p2" against "p10": the p's match, then the digit runs "2" and "10" are
    // compared, and the shorter run sorts first, giving -1. For "p02" against "p2", both runs
    // strip to "2" and tie, so the result comes from the last line.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            const qsizetype runA = i;
            const qsizetype runB = j;
            while (i < a.size() && a.at(i).isDigit()) {
                ++i;
            }
            while (j < b.size() && b.at(j).isDigit()) {
                ++j;
            }
            // Leading zeros aside, a longer digit run is the larger number.
            QStringView digitsA = QStringView(a).mid(runA, i - runA);
            QStringView digitsB = QStringView(b).mid(runB, j - runB);
            // Stripping stops at one digit, so "000" compares as "0" rather than as an empty run.
            while (digitsA.size() > 1 && digitsA.front() == u'0') {
                digitsA = digitsA.mid(1);
            }
            while (digitsB.size() > 1 && digitsB.front() == u'0') {
                digitsB = digitsB.mid(1);
            }
            if (digitsA.size() != digitsB.size()) {
                return digitsA.size() < digitsB.size() ? -1 : 1;
            }
            if (const int order = digitsA.compare(digitsB); order != 0) {
                return order;
            }
            // i and j now sit past their own runs, which can differ in length because of leading
            // zeros; this is why each name keeps its own index.
            continue;
        }
        // Only a single character is compared, case-insensitively, so "P" and "p" tie and the walk
        // goes on.
        if (const int order = QStringView(a).mid(i, 1).compare(QStringView(b).mid(j, 1), Qt::CaseInsensitive);
            order != 0) {
            return order;
        }
        ++i;
        ++j;
    }
    // When one name runs out first, the shorter one sorts first, for example "p1" before "p1a".
    if (i < a.size() || j < b.size()) {
        return i < a.size() ? 1 : -1;
    }
    // This makes the result 0 only for identical names, so "P1.png" and "p1.png" still get a
    // definite order.
    return a.compare(b); // names equal but for case or leading zeros still need a fixed order
}

/// Page files in natural name order.
QStringList discoverPages(const QDir& folder)
{
    // Without QDir::CaseSensitive, these patterns also match ".JPG" and similar.
    QStringList names = folder.entryList(
        {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"), QStringLiteral("*.pdf")},
        QDir::Files);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return compareNaturally(a, b) < 0; });
    return names;
}

// The listed page order is kept as written and may repeat a name. Discovered pages are sorted
// naturally. Both kinds then pass the same limit and per-file checks.
Result<QStringList> readPages(const IniProfile& ini, const QDir& folder)
{
    QStringList pages;
    if (ini.contains(kExam, QStringLiteral("pages"))) {
        // For example, "a.png, b.png" gives two trimmed names; "a.png,,b.png" and a trailing comma
        // each give an empty item.
        const QStringList items = ini.readString(kExam, QStringLiteral("pages")).split(u',');
        for (const QString& item : items) {
            pages.append(item.trimmed());
        }
        // A blank value splits into one empty item and gets its own message before the general
        // empty-item check.
        if (pages.size() == 1 && pages.front().isEmpty()) {
            return iniFailure(QStringLiteral("pages lists no files"));
        }
        if (pages.contains(QString())) {
            return iniFailure(QStringLiteral("pages has an empty item"));
        }
    } else {
        pages = discoverPages(folder);
        if (pages.isEmpty()) {
            return iniFailure(
                QStringLiteral("no pages given and no .jpg, .jpeg, .png or .pdf files in %1").arg(folder.path()));
        }
    }
    if (pages.size() > kMaxPages) {
        return iniFailure(QStringLiteral("%1 pages; at most %2 are supported")
                              .arg(QString::number(pages.size()), QString::number(kMaxPages)));
    }
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // Messages number pages from 1 by list position, for example "page 3 x.png is not in DIR".
        if (Status file = checkFolderFile(folder, QStringLiteral("page %1").arg(i + 1), pages.at(i)); !file) {
            return file;
        }
    }
    return pages;
}

/// Choice answers are stored normalised ("2, 04" becomes "2,4") because the client compares
/// them as text against the choice numbers it shows.
Result<QString> normaliseChoices(const QString& letter, const QString& answer, int choiceCount)
{
    // "A" is marked on its first five items only, the others on their first ten.
    const qsizetype maxItems = letter == u"A" ? 5 : 10;
    // The item count is checked before any item is parsed. For example, type A with "1,2,3,4,5,6"
    // fails on the count of 6 even if every number is valid.
    const QStringList items = answer.split(u',');
    if (items.size() > maxItems) {
        return Result<QString>::failure(
            QStringLiteral("type %1 takes at most %2 choices").arg(letter, QString::number(maxItems)));
    }
    QStringList normalised;
    for (const QString& item : items) {
        const std::optional<int> choice = ParseProfileInteger(item);
        // With choiceCount 4, "1,5" fails on the 5; the whole original answer is quoted in the
        // message.
        if (!choice || *choice < 1 || *choice > choiceCount) {
            return Result<QString>::failure(QStringLiteral("\"%1\" is not a list of choice numbers from 1 to %2")
                                                .arg(answer, QString::number(choiceCount)));
        }
        // QString::number drops leading zeros and the original spacing, and that is what makes the
        // stored text normalised.
        normalised.append(QString::number(*choice));
    }
    return normalised.join(u',');
}

// Examples: "M:2,4" gives letter M and answer "2,4"; "3" has no colon and becomes S:3; ":3" has an
// empty letter and also becomes S. Letters are upper-cased, so "m:2" is accepted.
Result<DraftQuestion> parseKeyValue(const QString& value, int choiceCount)
{
    const qsizetype colon = value.indexOf(u':');
    DraftQuestion question;
    question.letter = colon < 0 ? QString() : value.left(colon).trimmed().toUpper();
    if (question.letter.isEmpty()) {
        question.letter = QStringLiteral("S");
    }
    const QString answer = (colon < 0 ? value : value.mid(colon + 1)).trimmed();
    if (answer.contains(u':')) {
        // The key line is split at ":"; a second one would cut the answer short.
        return Result<DraftQuestion>::failure(QStringLiteral("an answer cannot contain \":\""));
    }
    if (TrimAnswer(answer).isEmpty()) {
        return Result<DraftQuestion>::failure(QStringLiteral("no answer given"));
    }
    // J answers are free text. They are kept as written (trimmed) and checked only for code page
    // 949, never normalised. J is handled before the letter lookup, so it is accepted whatever
    // QuestionTypeOfLetter returns for it.
    if (question.letter == u"J") {
        if (!Cp949::canEncode(answer)) {
            return Result<DraftQuestion>::failure(
                QStringLiteral("answer \"%1\" has characters code page 949 cannot hold").arg(answer));
        }
        question.answer = answer;
        return question;
    }
    // A letter for which QuestionTypeOfLetter returns 0 is refused, for example "X:1".
    if (QuestionTypeOfLetter(question.letter) == 0) {
        return Result<DraftQuestion>::failure(
            QStringLiteral("unknown type letter \"%1\"; use S, M, J or A").arg(question.letter));
    }
    const Result<QString> choices = normaliseChoices(question.letter, answer, choiceCount);
    if (!choices) {
        return choices.status();
    }
    question.answer = choices.value();
    return question;
}

Result<QList<DraftQuestion>> readKey(const IniProfile& ini, int choiceCount)
{
    int count = 0;
    // Counts the consecutive keys 1, 2, 3 and so on, stopping at the first absent number or at
    // kMaxQuestions.
    while (count < kMaxQuestions && ini.contains(kKey, QString::number(count + 1))) {
        ++count;
    }
    // A key just past the limit means too many questions only when the count reached the limit;
    // otherwise it is treated as a gap below.
    if (count == kMaxQuestions && ini.contains(kKey, QString::number(kMaxQuestions + 1))) {
        return iniFailure(QStringLiteral("more than %1 questions").arg(kMaxQuestions));
    }
    // The profile cannot list its keys, so a gap shows as a later number that is present.
    for (int q = count + 2; q <= kMaxQuestions; ++q) {
        if (ini.contains(kKey, QString::number(q))) {
            return iniFailure(QStringLiteral("question %1 is missing from [key] but question %2 is there")
                                  .arg(QString::number(count + 1), QString::number(q)));
        }
    }
    QList<DraftQuestion> questions;
    // An empty [key] gives count 0 and an empty question list, which is returned without error.
    questions.reserve(count);
    for (int q = 1; q <= count; ++q) {
        const Result<DraftQuestion> question = parseKeyValue(ini.readString(kKey, QString::number(q)), choiceCount);
        if (!question) {
            // The question number is prefixed to the parse error, for example "exam.ini: question
            // 2: no answer given".
            return iniFailure(QStringLiteral("question %1: %2").arg(QString::number(q), question.error()));
        }
        questions.append(question.value());
    }
    return questions;
}

Result<IniProfile> loadExamIni(const QString& path)
{
    QFile file(path);
    // Existence is checked separately, so a missing file gets its own message instead of open's
    // error string.
    if (!file.exists()) {
        return Result<IniProfile>::failure(QStringLiteral("%1 is missing").arg(path));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return Result<IniProfile>::failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // Korean editors often save in code page 949; decoding that as UTF-8 would garble every name.
    QStringDecoder decoder(QStringDecoder::Utf8);
    (void)QString(decoder(bytes));
    if (decoder.hasError()) {
        return Result<IniProfile>::failure(QStringLiteral("%1 is not UTF-8 text; save it as UTF-8").arg(path));
    }
    return IniProfile::fromBytes(bytes, IniProfile::Encoding::Utf8);
}

/// Two names differing only in case would overwrite each other once unpacked on Windows.
Status checkDistinctNames(const QStringList& files)
{
    // seen maps each case-folded name to its first spelling. An exact repeat passes, but
    // "Page1.png" followed by "page1.png" fails.
    QHash<QString, QString> seen;
    for (const QString& name : files) {
        const QString folded = name.toCaseFolded();
        const auto found = seen.constFind(folded);
        if (found != seen.constEnd() && found.value() != name) {
            return iniFailure(QStringLiteral("%1 and %2 differ only in case").arg(found.value(), name));
        }
        seen.insert(folded, name);
    }
    return {};
}

} // namespace

// Reading stops at the first failure, in this order: the folder, exam.ini itself, the texts,
// choices, pages, audio, distinct names, and the key.
Result<ExamSource> ReadExamFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir()) {
        return Result<ExamSource>::failure(QStringLiteral("%1 is not a folder").arg(folder));
    }
    const QDir dir(folder);
    const Result<IniProfile> ini = loadExamIni(dir.filePath(QLatin1String(kExamIniFileName)));
    if (!ini) {
        return ini.status();
    }

    ExamSource source;
    PackageDraft& draft = source.draft;
    draft.title = ini->readString(kExam, QStringLiteral("title"));
    draft.subject = ini->readString(kExam, QStringLiteral("subject"));
    draft.target = ini->readString(kExam, QStringLiteral("target"));
    draft.message = unescapeLineBreaks(ini->readString(kExam, QStringLiteral("message")));
    draft.testTime = ini->readString(kExam, QStringLiteral("time"));
    // The message is checked after unescaping, so the line breaks it now contains must also pass
    // the code page 949 check.
    const QList<QPair<QString, QString>> texts = {{QStringLiteral("title"), draft.title},
                                                  {QStringLiteral("subject"), draft.subject},
                                                  {QStringLiteral("target"), draft.target},
                                                  {QStringLiteral("message"), draft.message},
                                                  {QStringLiteral("time"), draft.testTime}};
    for (const auto& [what, value] : texts) {
        if (Status text = checkEncodable(what, value); !text) {
            return text;
        }
    }

    const Result<int> choices = readChoiceCount(ini.value());
    if (!choices) {
        return choices.status();
    }
    draft.choiceCount = choices.value();

    Result<QStringList> pages = readPages(ini.value(), dir);
    if (!pages) {
        return pages.status();
    }
    draft.pages = pages.value();
    // draft.pages keeps any repeated page, so it appears twice in the exam; the files list is
    // deduplicated, so that file is copied only once.
    source.files = draft.pages;
    source.files.removeDuplicates();

    // An empty or missing audio value means the exam has no audio. An audio name equal to a page
    // name is checked but not added to the files again.
    const QString audio = ini->readString(kExam, QStringLiteral("audio"));
    if (!audio.isEmpty()) {
        if (Status file = checkFolderFile(dir, QStringLiteral("audio"), audio); !file) {
            return file;
        }
        draft.audio = audio;
        if (!source.files.contains(audio)) {
            source.files.append(audio);
        }
    }
    // The check covers pages and audio together, after duplicates are removed, so only spellings
    // that differ by case can trigger it.
    if (Status names = checkDistinctNames(source.files); !names) {
        return names;
    }

    // The key is read last because normaliseChoices needs the choice count parsed above.
    Result<QList<DraftQuestion>> questions = readKey(ini.value(), draft.choiceCount);
    if (!questions) {
        return questions.status();
    }
    draft.questions = questions.value();
    return source;
}
