#pragma once

#include "scoring/ScoreOutbox.h"
#include "server/EncodedFormField.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class ServerClient;
struct ServerReply;

/// What became of one score record sent to the server.
struct ScoreUploadOutcome
{
    QString record;    ///< the key send() returned, or the outbox file of a re-sent record
    bool sent = false; ///< the server stored it and the outbox no longer holds it
    QString recordId;  ///< with sent: the id the server gave the record
    QString error;     ///< without sent: why not, for the log
    bool kept = true;  ///< without sent: the record waits in the outbox for the next attempt
};

/// Posts score records to the server through the outbox: every record is kept on disk before its
/// first attempt and deleted only once the server has answered with its record id. Records go one
/// at a time, oldest first, and a record is never in the queue twice. Nothing here blocks: each
/// record's fate comes through recordFinished().
class ScoreUploader : public QObject
{
    Q_OBJECT

public:
    ScoreUploader(ServerClient& client, QObject* parent = nullptr);

    /// Where the records wait; the folder of the outbox.
    void setOutboxFolder(const QString& folder);
    /// The score record address, `ServerBase` + "scorewrite.php".
    void setAddress(const QString& address) { address_ = address; }

    /// Keeps a new record and queues it behind the user's older waiting records. Returns the key
    /// its recordFinished() will carry; the signal never comes before this returns.
    QString send(const EncodedFormFields& fields, const QString& userId);

    /// Queues the user's waiting records; how many were queued (records of other users wait for
    /// their own sign-in, as the server takes a record only from its own user).
    int resend(const QString& userId);

    /// True while a record is being posted or waits in the queue.
    bool isBusy() const { return !inFlight_.isEmpty() || !queue_.isEmpty(); }

signals:
    void recordFinished(const ScoreUploadOutcome& outcome);
    /// The queue has run empty; how many records were stored and how many still wait since the
    /// queue last started.
    void queueFinished(int sent, int kept);

private:
    void enqueue(const QString& record);
    void sendNext();
    void replyArrived(const ServerReply& reply);
    void finishRecord(const ScoreUploadOutcome& outcome);
    void continueQueue();
    void giveUpQueue(const QString& reason);
    QStringList waitingRecordsOf(const QString& userId) const;

    ServerClient& client_;
    ScoreOutbox outbox_;
    QString address_;
    QStringList queue_;
    QString inFlight_;
    QHash<QString, EncodedFormFields> unkept_; ///< records the outbox could not take, by key
    int unkeptCount_ = 0;
    int sentInRun_ = 0;
    int keptInRun_ = 0;
};
