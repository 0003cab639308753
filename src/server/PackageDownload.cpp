/*
 * Streams one package into a QSaveFile. start() opens the temporary file and asks ServerClient for
 * the reply, and onReadyRead() writes each chunk of a successful response. When the reply ends,
 * onReplyFinished() judges it with replyOutcome() before committing. finish() is the single exit:
 * it emits finished() at most once and drops the temporary file on failure, and early failures in
 * start() reach it through a queued call.
 */
#include "PackageDownload.h"

#include "server/ServerClient.h"
#include "server/UserAgents.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>

namespace {

bool isHttpSuccess(int status)
{
    return status >= 200 && status < 300;
}

QString writeFailure(const QString& path, const QString& why)
{
    return QStringLiteral("cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), why);
}

} // namespace

PackageDownload::PackageDownload(ServerClient& server, QObject* parent) : QObject(parent), server_(server) {}

PackageDownload::~PackageDownload()
{
    if (reply_ != nullptr) {
        // Disconnecting first keeps any signal that abort() raises from reaching this object while
        // it is being destroyed.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    // A QSaveFile dropped without commit() removes its temporary file.
}

std::optional<int> PackageDownload::progressPosition(qint64 received, qint64 total)
{
    if (total <= 0) {
        return std::nullopt;
    }
    // The clamp covers a body longer than announced: 150 of 100 shows 100, while 50 of 200 shows
    // 25.
    return static_cast<int>(std::clamp<qint64>(received * 100 / total, 0, 100));
}

void PackageDownload::start(const QString& address, const QString& targetPath)
{
    if (started_) {
        return;
    }
    started_ = true;
    targetPath_ = targetPath;
    // Creates the target's folder so QSaveFile can place its temporary file beside the target.
    QDir().mkpath(QFileInfo(targetPath).absolutePath());
    file_ = std::make_unique<QSaveFile>(targetPath);
    if (!file_->open(QIODevice::WriteOnly)) {
        const Status failed = Status::failure(writeFailure(targetPath, file_->errorString()));
        // Queued, so the caller has connected to finished() before it fires.
        QTimer::singleShot(0, this, [this, failed] { finish(failed); });
        return;
    }
    reply_ = server_.startDownload(address, QLatin1String(UserAgents::kDownload));
    if (reply_ == nullptr) {
        const Status failed = Status::failure(QStringLiteral("not a usable address: \"%1\"").arg(address));
        QTimer::singleShot(0, this, [this, failed] { finish(failed); });
        return;
    }
    connect(reply_, &QNetworkReply::readyRead, this, &PackageDownload::onReadyRead);
    connect(reply_, &QNetworkReply::downloadProgress, this, &PackageDownload::progress);
    connect(reply_, &QNetworkReply::finished, this, &PackageDownload::onReplyFinished);
}

void PackageDownload::onReadyRead()
{
    // The data is read even when it is discarded, so the reply's buffer is drained; after a write
    // failure every further chunk is dropped.
    const QByteArray data = reply_->readAll();
    // Bodies of error pages (and of any redirect) are not part of the package.
    if (!isHttpSuccess(reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) || !writeError_.isEmpty()) {
        return;
    }
    received_ += data.size();
    if (file_->write(data) != data.size()) {
        writeError_ = writeFailure(targetPath_, file_->errorString());
        // Aborting ends the transfer early; replyOutcome() reports writeError_ ahead of the
        // cancellation this causes.
        reply_->abort();
    }
}

Status PackageDownload::replyOutcome() const
{
    if (!writeError_.isEmpty()) {
        return Status::failure(writeError_);
    }
    const QNetworkReply::NetworkError error = reply_->error();
    if (error == QNetworkReply::OperationCanceledError) {
        // Nothing else cancels a reply of ours: the transfer time-out ran out.
        return Status::failure(
            QStringLiteral("no answer from the server within %1 seconds").arg(server_.requestTimeoutSeconds()));
    }
    if (error != QNetworkReply::NoError) {
        return Status::failure(reply_->errorString());
    }
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!isHttpSuccess(status)) {
        return Status::failure(QStringLiteral("the server answered with HTTP status %1").arg(status));
    }
    const QVariant declared = reply_->header(QNetworkRequest::ContentLengthHeader);
    // A compressed body is counted after unpacking, so its length cannot be held against the header.
    const bool compressed = !reply_->rawHeader("Content-Encoding").isEmpty();
    // For example, a Content-Length of 1000 with 600 bytes written fails as "ended after 600 of
    // 1000 bytes".
    if (declared.isValid() && !compressed && declared.toLongLong() != received_) {
        return Status::failure(
            QStringLiteral("the download ended after %1 of %2 bytes").arg(received_).arg(declared.toLongLong()));
    }
    return {};
}

void PackageDownload::onReplyFinished()
{
    // Picks up any bytes still buffered when the reply finished before their readyRead was
    // handled.
    onReadyRead();
    Status outcome = replyOutcome();
    // Only a reply judged good is committed; commit() then replaces the target with the temporary
    // file, and if the commit fails the outcome becomes a write error.
    if (outcome && !file_->commit()) {
        outcome = Status::failure(writeFailure(targetPath_, file_->errorString()));
    }
    reply_->deleteLater();
    reply_ = nullptr;
    finish(outcome);
}

void PackageDownload::finish(const Status& result)
{
    // This guard keeps finished() to a single emission.
    if (done_) {
        return;
    }
    done_ = true;
    if (!result) {
        // Dropping the uncommitted QSaveFile discards its temporary file and leaves the target
        // untouched.
        file_.reset();
    }
    emit finished(result);
}
