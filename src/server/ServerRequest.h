#pragma once

#include "server/ServerReply.h"

#include <QObject>
#include <QString>

class QNetworkReply;

/// One request in flight. Emits finished() exactly once, unless aborted, and then deletes itself.
/// Nothing waits for it: the caller reacts to the signal, so the window keeps painting.
class ServerRequest : public QObject
{
    Q_OBJECT

public:
    /// Ends the request without a finished() signal; for a caller that no longer wants the answer.
    void abort();

signals:
    void finished(const ServerReply& reply);
    void progress(qint64 received, qint64 total);
    /// Bytes of the request body sent so far and in all; a total of -1 or 0 is not known yet.
    void uploadProgress(qint64 sent, qint64 total);

private:
    friend class ServerClient;
    ServerRequest(QNetworkReply* reply, int timeoutSeconds, QObject* parent);
    /// A request that could not start; it fails on the next turn of the event loop.
    ServerRequest(const QString& error, QObject* parent);

    void onReplyFinished();
    void finish(const ServerReply& reply);

    QNetworkReply* reply_ = nullptr;
    int timeoutSeconds_ = 0;
    bool done_ = false;
};
