/*
 * Parses posted forms while cpp-httplib's content reader streams them. ReadFormBody first adds the
 * query parameters, then reads the body as multipart parts or as one raw URL-encoded buffer. Text
 * bytes count against one total, and the file part's bytes go to the caller's sink. Only after the
 * whole body is read does it report, in this order, a read failure, an oversize body, a sink
 * failure or a repeated file field, and only then does it add the text parts. ReadSmallForm wraps
 * it for posts without files and sends the failure reply itself.
 */
#include "FormBody.h"

#include "http/HttpReplies.h"

#include <QByteArray>

#include <httplib.h>

namespace webapp {

namespace {

/// "a=1&b=%C7%D1" into name and byte pairs; "+" is a blank as browsers send it.
std::vector<std::pair<std::string, std::string>> splitUrlEncoded(const std::string& body)
{
    // "+" becomes a blank before percent-decoding, so "%2B" still yields "+". Empty items such as
    // the middle of "a=1&&b=2" are skipped, and "flag" without "=" gives an empty value. The bytes
    // stay undecoded until FormFields::add.
    std::vector<std::pair<std::string, std::string>> pairs;
    const QList<QByteArray> items = QByteArray::fromStdString(body).split('&');
    for (QByteArray item : items) {
        if (item.isEmpty()) {
            continue;
        }
        item.replace('+', ' ');
        const qsizetype equals = item.indexOf('=');
        const QByteArray name = equals < 0 ? item : item.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
        pairs.emplace_back(QByteArray::fromPercentEncoding(name).toStdString(),
                           QByteArray::fromPercentEncoding(value).toStdString());
    }
    return pairs;
}

} // namespace

FormBody ReadFormBody(const httplib::Request& request, const httplib::ContentReader& reader, const FormLimits& limits)
{
    FormBody body;
    auto fail = [&body](int status, const QString& error) {
        body.ok = false;
        body.status = status;
        body.error = error;
        return body;
    };
    // Query parameters go in first, so a name given both in the query and in the body is refused
    // as given twice.
    for (const auto& [name, value] : request.params) {
        if (const Status added = body.fields.add(name, value); !added) {
            return fail(400, added.error());
        }
    }

    struct Part
    {
        std::string name;
        std::string bytes;
        bool isFile = false;
    };
    std::vector<Part> parts;
    size_t fieldBytes = 0;
    bool tooLarge = false;
    bool sinkFailed = false;
    QString problem;
    // This always returns true, so reading continues past a limit. Beyond a limit bytes are only
    // counted, and after a sink failure file bytes are no longer passed on.
    auto take = [&](Part& part, const char* data, size_t size) {
        if (part.isFile) {
            body.fileBytes += size;
            if (body.fileBytes > limits.maxFileBytes) {
                tooLarge = true;
            } else if (!sinkFailed && limits.fileSink && !limits.fileSink(data, size)) {
                sinkFailed = true;
            }
            return true;
        }
        fieldBytes += size;
        if (fieldBytes > limits.maxFieldBytes) {
            tooLarge = true;
        } else {
            part.bytes.append(data, size);
        }
        return true;
    };

    bool read = false;
    if (request.is_multipart_form_data()) {
        read = reader(
            [&](const httplib::MultipartFormData& header) {
                // With an empty fileField no part counts as a file, so every part is a text field.
                const bool isFile = !limits.fileField.empty() && header.name == limits.fileField;
                if (isFile && body.fileSeen && problem.isEmpty()) {
                    problem = QStringLiteral("field %1 is given twice").arg(QString::fromStdString(header.name));
                }
                body.fileSeen = body.fileSeen || isFile;
                parts.push_back({header.name, {}, isFile});
                return true;
            },
            [&](const char* data, size_t size) { return parts.empty() || take(parts.back(), data, size); });
    } else {
        Part raw{{}, {}, false};
        read = reader([&](const char* data, size_t size) { return take(raw, data, size); });
        const std::string type = request.get_header_value("Content-Type");
        // rfind at position 0 is a prefix test, so a type with a charset parameter still matches.
        // A body of any other type is read and discarded, leaving only the query fields.
        if (read && !tooLarge && type.rfind("application/x-www-form-urlencoded", 0) == 0) {
            for (auto& [name, value] : splitUrlEncoded(raw.bytes)) {
                parts.push_back({std::move(name), std::move(value), false});
            }
        }
    }
    if (!read) {
        return fail(400, QStringLiteral("malformed form body"));
    }
    if (tooLarge) {
        return fail(413, QStringLiteral("the form is larger than allowed"));
    }
    if (sinkFailed) {
        return fail(500, QStringLiteral("cannot store the uploaded file"));
    }
    if (!problem.isEmpty()) {
        return fail(400, problem);
    }
    for (const Part& part : parts) {
        if (part.isFile) {
            continue;
        }
        if (const Status added = body.fields.add(part.name, part.bytes); !added) {
            return fail(400, added.error());
        }
    }
    body.ok = true;
    return body;
}

std::optional<FormFields> ReadSmallForm(const RouteContext& context, const httplib::Request& request,
                                        const httplib::ContentReader& reader, httplib::Response& response,
                                        bool replyWithPage)
{
    FormLimits limits;
    limits.maxFieldBytes = context.maxBodyBytes;
    FormBody body = ReadFormBody(request, reader, limits);
    if (body.ok) {
        return std::move(body.fields);
    }
    if (replyWithPage) {
        ReplyRefusedPage(context, response, {Refusal::BadInput, body.error});
        // ReplyRefusedPage sets 400 for BadInput; the reader's own status replaces it, so a
        // too-large body still answers 413.
        response.status = body.status;
    } else {
        ReplyText(response, body.status, QStringLiteral("<ERR>") + body.error);
    }
    return std::nullopt;
}

} // namespace webapp
