/*
 * Implements inspect. It opens the package with the context password and parses TestInfo.Inf,
 * getting the defaults when the file is absent. It then prints one compact JSON object: the exam
 * fields, the page, question and choice counts, the answer key as an array of objects, and the
 * archive's entry names. Members appear in the order they are added here, because JsonObjectWriter
 * keeps insertion order. Each failure prints one line and returns exit status 1.
 */
#include "InspectCommand.h"

#include "JsonWriter.h"
#include "package/PackageArchive.h"

namespace {

// Each key line becomes an object numbered by its position starting from 1, so the first line gets
// "no":1 whatever its letter.
QString keyJson(const QList<AnswerKeyLine>& key)
{
    QStringList items;
    items.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const AnswerKeyLine& line = key.at(i);
        items.append(JsonObjectWriter()
                         .addInteger(QStringLiteral("no"), i + 1)
                         .addString(QStringLiteral("letter"), line.letter)
                         .addInteger(QStringLiteral("type"), line.type)
                         .addString(QStringLiteral("answer"), line.answer)
                         .toJson());
    }
    // The items are already JSON objects, so they are joined without quoting and later added with
    // addRaw.
    return JsonArray(items);
}

} // namespace

int RunInspectCommand(const CommandContext& context)
{
    PackageReader reader;
    if (const Status opened = reader.open(context.positional.at(0), context.password); !opened) {
        return ReportFailure(context.err, opened.error());
    }
    const Result<TestInfoContent> content = ReadPackageTestInfo(reader);
    if (!content) {
        return ReportFailure(context.err, content.error());
    }
    const TestInfoType& info = content->info;
    QStringList entryNames;
    // Entry names come from the archive itself, separately from the images named in TestInfo.Inf,
    // so the output shows both side by side.
    for (const ArchiveEntry& entry : reader.entries()) {
        entryNames.append(entry.name);
    }
    context.out << JsonObjectWriter()
                       .addString(QStringLiteral("guid"), info.guid)
                       .addString(QStringLiteral("pageKind"), info.pageKind)
                       .addString(QStringLiteral("title"), info.title)
                       .addString(QStringLiteral("subject"), info.subject)
                       .addString(QStringLiteral("author"), info.author)
                       .addString(QStringLiteral("target"), info.target)
                       .addString(QStringLiteral("grade"), info.grade)
                       .addString(QStringLiteral("message"), info.message)
                       .addInteger(QStringLiteral("pages"), info.pages)
                       .addStrings(QStringLiteral("images"), info.image)
                       .addString(QStringLiteral("audio"), info.audio)
                       .addInteger(QStringLiteral("questionCount"), content->questionCount)
                       .addInteger(QStringLiteral("choiceCount"), content->choiceCount)
                       .addRaw(QStringLiteral("key"), keyJson(content->key))
                       .addStrings(QStringLiteral("entries"), entryNames)
                       .toJson()
                << '\n';
    return kExitSuccess;
}
