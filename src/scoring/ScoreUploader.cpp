/*
 * Sends score forms one at a time and keeps each in the outbox first, so a failed send can be
 * retried later. send keeps the form, or holds it in memory under a "memory:" key when keeping
 * fails, then queues the user's waiting records and the new one. sendNext takes the head of the
 * queue, reads its form and posts it. replyArrived settles the result and deletes the file only
 * when the reply carries a record id. inFlight_ holds the one record being posted and queue_ the
 * rest. finishRecord counts each outcome for the current run and emits recordFinished, and
 * continueQueue emits queueFinished once the queue is empty and isBusy() reports false.
 */
#include "ScoreUploader.h"

#include "app/SharedHelpers.h"
#include "scoring/ScoreUploadForm.h"
#include "server/ServerClient.h"
#include "server/ServerReply.h"
#include "server/ServerRequest.h"
#include "server/UserAgents.h"

#include <QTimer>

namespace {

constexpr int kReplyExcerpt = 200;
const QString kUnkeptPrefix = QStringLiteral("memory:");

void logFailure(const QString& message)
{
    WriteLog(QStringLiteral(" * 성적 기록중 에러 발생 : ") + message);
}

QString excerptOf(const ServerReply& reply)
{
    return reply.text().trimmed().left(kReplyExcerpt);
}

QString failureOf(const ServerReply& reply)
{
    const QString body = excerptOf(reply);
    return body.isEmpty() ? reply.error : reply.error + QStringLiteral(" - ") + body;
}

} // namespace

ScoreUploader::ScoreUploader(ServerClient& client, QObject* parent)
    : QObject(parent), client_(client), outbox_(QString())
{
}

void ScoreUploader::setOutboxFolder(const QString& folder)
{
    outbox_ = ScoreOutbox(folder);
}

QString ScoreUploader::send(const EncodedFormFields& fields, const QString& userId)
{
    Result<QString> kept = outbox_.keep(fields);
    QString record;
    if (kept) {
        record = kept.value();
    } else {
        // Without the outbox the record can still go now; it just cannot wait for a later attempt.
        logFailure(kept.error());
        // The counter only grows, so each in-memory form gets a key of its own.
        record = kUnkeptPrefix + QString::number(++unkeptCount_);
        unkept_.insert(record, fields);
    }
    // The file just kept is itself pending. When userId equals the form's userid, it is queued
    // here in time order behind older records, and the enqueue below is skipped as a duplicate.
    // The enqueue below is what queues an in-memory form.
    resend(userId);
    enqueue(record);
    return record;
}

int ScoreUploader::resend(const QString& userId)
{
    const QStringList records = waitingRecordsOf(userId);
    for (const QString& record : records) {
        enqueue(record);
    }
    // The count includes only records newly queued by this call.
    return static_cast<int>(records.size());
}

QStringList ScoreUploader::waitingRecordsOf(const QString& userId) const
{
    QStringList records;
    for (const QString& path : outbox_.pending()) {
        // Records already queued or in flight are skipped, so a repeated press neither reads them
        // again nor sets them aside.
        if (path == inFlight_ || queue_.contains(path)) {
            continue;
        }
        const Result<EncodedFormFields> fields = ScoreOutbox::read(path);
        if (!fields) {
            // An unreadable file is moved aside and left out, so it is not retried on every call.
            const QString aside = ScoreOutbox::setAside(path);
            logFailure(fields.error() + (aside.isEmpty() ? QString() : QStringLiteral(", moved to ") + aside));
            continue;
        }
        // Only the given user's records are sent again.
        if (ScoreOutbox::valueOf(fields.value(), "userid") == userId) {
            records.append(path);
        }
    }
    return records;
}

void ScoreUploader::enqueue(const QString& record)
{
    if (record == inFlight_ || queue_.contains(record)) {
        return;
    }
    // The run counters reset only when a new run starts, so additions to a busy run add to its
    // totals.
    if (!isBusy()) {
        sentInRun_ = 0;
        keptInRun_ = 0;
    }
    queue_.append(record);
    if (inFlight_.isEmpty()) {
        // On the next turn of the event loop, so no signal arrives before the caller has its key.
        QTimer::singleShot(0, this, &ScoreUploader::sendNext);
    }
}

void ScoreUploader::sendNext()
{
    if (!inFlight_.isEmpty() || queue_.isEmpty()) {
        return;
    }
    const QString record = queue_.takeFirst();
    Result<EncodedFormFields> fields =
        unkept_.contains(record) ? Result<EncodedFormFields>(unkept_.value(record)) : ScoreOutbox::read(record);
    if (!fields) {
        // Set aside, the record is never sent again by itself: it is not kept for a later attempt.
        ScoreOutbox::setAside(record);
        finishRecord({record, false, {}, fields.error(), false});
        continueQueue();
        return;
    }
    // inFlight_ is set before posting, so sendNext and enqueue do not start a second post.
    inFlight_ = record;
    ServerRequest* request =
        client_.postEncodedForm(address_, fields.value(), QString::fromLatin1(UserAgents::kDefault));
    connect(request, &ServerRequest::finished, this, &ScoreUploader::replyArrived);
}

void ScoreUploader::replyArrived(const ServerReply& reply)
{
    // inFlight_ is cleared before any signal is emitted, so a slot may queue more records and
    // start the next post.
    const QString record = std::exchange(inFlight_, QString());
    // A record not held in memory is backed by a file, and that is the last field of its outcome.
    const bool kept = !unkept_.contains(record);
    if (!reply.ok) {
        finishRecord({record, false, {}, failureOf(reply), kept});
        // No answer at all means no server: the records behind would only wait out the same failure.
        if (reply.httpStatus == 0) {
            giveUpQueue(reply.error);
        }
        continueQueue();
        return;
    }
    const std::optional<QString> recordId = ScoreUploadForm::recordIdOf(reply.text());
    if (!recordId) {
        finishRecord(
            {record, false, {}, QStringLiteral("the server did not store the record: ") + excerptOf(reply), kept});
        continueQueue();
        return;
    }
    // The file is deleted only after a record id arrives. If deletion fails, the record stays
    // pending and is sent again.
    if (kept && !ScoreOutbox::remove(record)) {
        // Sent again later, the same guid makes the server answer with the same record.
        logFailure(QStringLiteral("cannot delete the sent record ") + record);
    }
    unkept_.remove(record);
    finishRecord({record, true, *recordId, {}, false});
    continueQueue();
}

void ScoreUploader::giveUpQueue(const QString& reason)
{
    // The queue is taken whole, so continueQueue afterwards finds it empty.
    const QStringList waiting = std::exchange(queue_, {});
    for (const QString& record : waiting) {
        finishRecord({record,
                      false,
                      {},
                      QStringLiteral("not sent, the server is out of reach: ") + reason,
                      !unkept_.contains(record)});
    }
}

void ScoreUploader::finishRecord(const ScoreUploadOutcome& outcome)
{
    if (outcome.sent) {
        ++sentInRun_;
    } else {
        ++keptInRun_;
        logFailure(outcome.error);
        // A failed in-memory form is dropped, so nothing sends it again.
        unkept_.remove(outcome.record);
    }
    emit recordFinished(outcome);
}

void ScoreUploader::continueQueue()
{
    if (!queue_.isEmpty()) {
        QTimer::singleShot(0, this, &ScoreUploader::sendNext);
    } else if (!isBusy()) {
        emit queueFinished(sentInRun_, keptInRun_);
    }
}
