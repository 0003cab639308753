/*
 * Builds request outcomes and reads the server's marker-based text replies out of them.
 */
#include "ServerReply.h"

#include "app/Cp949.h"

ServerReply ServerReply::success(int httpStatus, QByteArray body)
{
    ServerReply reply;
    reply.ok = true;
    reply.httpStatus = httpStatus;
    reply.body = std::move(body);
    return reply;
}

ServerReply ServerReply::failure(QString error, int httpStatus)
{
    ServerReply reply;
    reply.httpStatus = httpStatus;
    // ok stays false and body empty; a caller that has an error page's body sets it afterwards.
    reply.error = std::move(error);
    return reply;
}

QString ServerReply::text() const
{
    return Cp949::decode(body);
}

QString ServerReply::textOrFailure() const
{
    return ok ? text() : QLatin1String(ReplyMarkers::kFailed) + error;
}

bool HasMarker(const QString& reply, const char* marker)
{
    return reply.contains(QLatin1String(marker));
}

QString RecordIdOf(const QString& reply)
{
    const QLatin1String begin(ReplyMarkers::kRecordIdBegin);
    // Only the first "<LID>" counts, and the end marker is searched only after it, so
    // "abc<LID>42</LID>" gives start 3, from 8, end 10 and "42".
    const qsizetype start = reply.indexOf(begin);
    if (start < 0) {
        return {};
    }
    const qsizetype from = start + begin.size();
    const qsizetype end = reply.indexOf(QLatin1String(ReplyMarkers::kRecordIdEnd), from);
    return end < 0 ? QString() : reply.mid(from, end - from);
}
