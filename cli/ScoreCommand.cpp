/*
 * Marks a typed answers file against a package's answer key and prints the result as one JSON
 * line. RunScoreCommand opens the package, reads its TestInfo content, reads the answers file,
 * loads the key into an AnswerStore and copies line N into question N, then lets ScoreAnswers
 * decide. Each step that fails reports through ReportFailure and returns at once, so later steps
 * never run on a half-loaded state.
 */
#include "ScoreCommand.h"

#include "JsonWriter.h"
#include "exam/AnswerStore.h"
#include "package/PackageArchive.h"
#include "scoring/Scoring.h"

#include <QFile>
#include <QStringDecoder>

namespace {

/// The answers file's lines with only the line ends removed: blanks are part of what was typed.
Result<QStringList> readAnswerLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Result<QStringList>::failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(file.readAll());
    if (decoder.hasError()) {
        return Result<QStringList>::failure(QStringLiteral("%1 is not UTF-8 text").arg(path));
    }
    // The byte order mark is stripped after decoding so it never becomes part of the first answer.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    // Example: "a\r\nb\r\n" splits into "a\r", "b\r" and a trailing empty piece; the empty piece
    // is dropped below and the carriage returns are chopped, giving "a" and "b". An empty file
    // still yields one empty line.
    QStringList lines = text.split(u'\n');
    if (text.endsWith(u'\n')) {
        lines.removeLast(); // the last line's terminator does not start another answer
    }
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }
    return lines;
}

QString resultJson(const ScoreRecord& record)
{
    QStringList lines;
    for (const ResultLine& line : record.ResultLines) {
        lines.append(line.text());
    }
    // Every result line's text goes out in record order; avrg and qtotal are passed through as
    // strings.
    return JsonObjectWriter()
        .addStrings(QStringLiteral("lines"), lines)
        .addInteger(QStringLiteral("right"), record.ca.toInt())
        .addInteger(QStringLiteral("wrong"), record.na.toInt())
        .addString(QStringLiteral("avrg"), record.avrg)
        .addString(QStringLiteral("qtotal"), record.qtotal)
        .toJson();
}

} // namespace

int RunScoreCommand(const CommandContext& context)
{
    // Assumes two positional arguments, the package first and the answers file second; at() does
    // not check the count.
    const QString& answersPath = context.positional.at(1);
    PackageReader reader;
    if (const Status opened = reader.open(context.positional.at(0), context.password); !opened) {
        return ReportFailure(context.err, opened.error());
    }
    const Result<TestInfoContent> content = ReadPackageTestInfo(reader);
    if (!content) {
        return ReportFailure(context.err, content.error());
    }
    const Result<QStringList> lines = readAnswerLines(answersPath);
    if (!lines) {
        return ReportFailure(context.err, lines.error());
    }

    AnswerStore answers;
    answers.loadKey(content.value());
    const int questions = answers.questionCount();
    // Stops at whichever runs out first: a short file leaves later questions unset for
    // ScoreAnswers to report, and lines past the last question are checked separately below.
    for (int q = 1; q <= questions && q <= lines->size(); ++q) {
        answers.setStudentAnswer(q, lines->at(q - 1));
    }

    const ScoreOutcome outcome = ScoreAnswers(answers);
    switch (outcome.kind) {
    case ScoreOutcome::Kind::NoQuestions:
        return ReportFailure(context.err, QStringLiteral("the package has no questions to score"));
    case ScoreOutcome::Kind::Unanswered:
        return ReportFailure(context.err, QStringLiteral("question %1 is unanswered").arg(outcome.firstUnanswered));
    case ScoreOutcome::Kind::Scored:
        break;
    }
    for (qsizetype i = questions; i < lines->size(); ++i) {
        // Answers past the last question mean the file belongs to another exam.
        if (!TrimAnswer(lines->at(i)).isEmpty()) {
            return ReportFailure(context.err,
                                 QStringLiteral("%1 has an answer on line %2 but the exam has %3 questions")
                                     .arg(answersPath, QString::number(i + 1), QString::number(questions)));
        }
    }
    context.out << resultJson(outcome.record) << '\n';
    return kExitSuccess;
}
