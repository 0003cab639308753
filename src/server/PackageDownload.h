#pragma once

#include "app/Result.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QNetworkReply;
class QSaveFile;
class ServerClient;

/// Fetches one package file through the client's shared connection (so the session cookie goes
/// along) and saves it without ever leaving a partial file: the bytes go to a temporary file
/// beside the target, which replaces the target only when the server answered with success and
/// every announced byte arrived. Nothing waits: progress() and finished() tell how it goes.
class PackageDownload : public QObject
{
    Q_OBJECT

public:
    explicit PackageDownload(ServerClient& server, QObject* parent = nullptr);
    /// Ends a running transfer without finished(); the target stays as it was.
    ~PackageDownload() override;

    /// Fetches the (percent-encoded) address with the package user agent into the target path,
    /// creating the target's folder when missing. Once per object.
    void start(const QString& address, const QString& targetPath);
    bool isRunning() const { return started_ && !done_; }

    /// The progress bar position for so many bytes of a total: the whole-number percentage, or
    /// nothing while the total is not known (0 or less).
    static std::optional<int> progressPosition(qint64 received, qint64 total);

signals:
    /// Bytes of the package received so far, and in all (0 or -1 while not known).
    void progress(qint64 received, qint64 total);
    /// Emitted once: success when the package lies complete at the target path.
    void finished(const Status& result);

private:
    void onReadyRead();
    void onReplyFinished();
    Status replyOutcome() const;
    void finish(const Status& result);

    ServerClient& server_;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QSaveFile> file_;
    QString targetPath_;
    qint64 received_ = 0;
    QString writeError_;
    bool started_ = false;
    bool done_ = false;
};
