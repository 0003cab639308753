#pragma once

#include <QByteArray>
#include <QString>

/// Markers by which the server's plain-text replies are recognised, wherever they stand in the body.
namespace ReplyMarkers {
inline constexpr const char* kOk = "<OK>";             ///< login accepted
inline constexpr const char* kRecordIdBegin = "<LID>"; ///< score record stored, id follows
inline constexpr const char* kRecordIdEnd = "</LID>";
inline constexpr const char* kError = "<ERR>"; ///< upload refused
inline constexpr const char* kFailed = "<X>";  ///< our own: no usable reply
} // namespace ReplyMarkers

/// What one request to the server came to: the body, or why there is none.
struct ServerReply
{
    bool ok = false;
    int httpStatus = 0; ///< 0 when no HTTP answer arrived
    QByteArray body;    ///< code page 949 bytes; with !ok, an error page's body when one came
    QString error;      ///< with !ok: what went wrong, for logs and messages

    static ServerReply success(int httpStatus, QByteArray body);
    static ServerReply failure(QString error, int httpStatus = 0);

    /// The body as text.
    QString text() const;

    /// The body as text, or "<X>" followed by the error for a failed request, so callers that
    /// look for markers treat both alike.
    QString textOrFailure() const;
};

/// True when the marker occurs anywhere in the reply.
bool HasMarker(const QString& reply, const char* marker);

/// The text between "<LID>" and the next "</LID>"; empty when either is missing.
QString RecordIdOf(const QString& reply);
