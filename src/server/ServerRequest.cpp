/*
 * Wraps one network reply, or a failure that never reached the network, and turns its end into a
 * single finished() carrying a ServerReply. The done_ flag lets only the first of finish() and
 * abort() take effect; either one schedules the object's deletion, which takes the reply with it
 * as its child.
 */
#include "ServerRequest.h"

#include <QNetworkReply>
#include <QTimer>

ServerRequest::ServerRequest(QNetworkReply* reply, int timeoutSeconds, QObject* parent)
    : QObject(parent), reply_(reply), timeoutSeconds_(timeoutSeconds)
{
    reply_->setParent(this);
    connect(reply_, &QNetworkReply::finished, this, &ServerRequest::onReplyFinished);
    connect(reply_, &QNetworkReply::downloadProgress, this, &ServerRequest::progress);
    connect(reply_, &QNetworkReply::uploadProgress, this, &ServerRequest::uploadProgress);
}

ServerRequest::ServerRequest(const QString& error, QObject* parent) : QObject(parent)
{
    // Queued, so the caller has connected to finished() before it fires.
    QTimer::singleShot(0, this, [this, error] { finish(ServerReply::failure(error)); });
}

void ServerRequest::abort()
{
    if (done_) {
        return;
    }
    done_ = true;
    if (reply_ != nullptr) {
        // Disconnected before aborting, since aborting makes the reply emit finished(), which
        // would otherwise reach onReplyFinished().
        reply_->disconnect(this);
        reply_->abort();
    }
    deleteLater();
}

void ServerRequest::onReplyFinished()
{
    // A reply without an HTTP status, as when no connection was made, gives 0.
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply_->error();
    if (error == QNetworkReply::NoError) {
        finish(ServerReply::success(status, reply_->readAll()));
    } else if (error == QNetworkReply::OperationCanceledError) {
        // Only the transfer time-out cancels a request that abort() did not end.
        finish(ServerReply::failure(QStringLiteral("no answer from the server within %1 seconds: %2")
                                        .arg(timeoutSeconds_)
                                        .arg(reply_->url().toString()),
                                    status));
    } else {
        // An error page can still say why, e.g. an upload refusal's "<ERR>" reason.
        ServerReply failed = ServerReply::failure(reply_->errorString(), status);
        failed.body = reply_->readAll();
        finish(failed);
    }
}

void ServerRequest::finish(const ServerReply& reply)
{
    if (done_) {
        return;
    }
    done_ = true;
    emit finished(reply);
    // Deferred, so slots connected to finished() have all run before the object goes.
    deleteLater();
}
