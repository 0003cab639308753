/*
 * Takes package uploads posted to /webapp/up.php and answers in plain text: "<OK>" plus the
 * package id, or "<ERR>" plus a reason. Only a signed-in author gets an IncomingPackage from
 * catalogue().receive(), and the file part "file1" streams into it while text fields stay capped
 * at kMaxFieldBytes. After the body is read, the checks run in order: sign-in, permission, body
 * errors, presence of the file, then catalogue().upload.
 */
#include "http/FormBody.h"
#include "http/Routes.h"

#include <httplib.h>

namespace webapp {

namespace {

// The text fields of an upload are a handful of short values.
constexpr size_t kMaxFieldBytes = size_t(64) * 1024;

void upload(RouteContext& context, const httplib::Request& request, httplib::Response& response,
            const httplib::ContentReader& reader, size_t maxPackageBytes)
{
    const std::optional<UserRecord> uploader = context.sessionUser(request);
    // When this is false, file stays null and no sink is set, so the file part is read and
    // discarded.
    const bool mayUpload = uploader && uploader->isAuthor();
    std::unique_ptr<IncomingPackage> file;
    if (mayUpload) {
        Result<std::unique_ptr<IncomingPackage>> incoming = context.app.catalogue().receive();
        if (!incoming) {
            ReplyRefusedText(context, response, {Refusal::Internal, incoming.error()});
            return;
        }
        file = std::move(incoming).value();
    }
    // The body is read to its end even for a refusal (without storing it), so the client hears
    // the reason instead of a reset connection.
    FormLimits limits;
    limits.maxFieldBytes = kMaxFieldBytes;
    limits.fileField = "file1";
    limits.maxFileBytes = maxPackageBytes;
    if (file) {
        // Each chunk goes to file->append, and its result is returned to the reader. The capture
        // by reference holds because the body is fully read within this call.
        limits.fileSink = [&file](const char* data, size_t size) {
            return file->append(data, size);
        };
    }
    const FormBody body = ReadFormBody(request, reader, limits);
    if (!uploader) {
        ReplyText(response, 403, QStringLiteral("<ERR>로그인이 필요합니다."));
        return;
    }
    if (!mayUpload) {
        ReplyText(response, 403, QStringLiteral("<ERR>시험지를 올릴 권한이 없습니다."));
        return;
    }
    if (!body.ok) {
        // A 413 reports the package limit the caller configured. Any other failure maps 500 to
        // Internal and everything else to BadInput.
        if (body.status == 413) {
            ReplyText(response, 413, QStringLiteral("<ERR>the package is larger than %1 bytes").arg(maxPackageBytes));
        } else {
            ReplyRefusedText(context, response,
                             {body.status == 500 ? Refusal::Internal : Refusal::BadInput, body.error});
        }
        return;
    }
    // A form that parsed but had no "file1" part leaves the package empty, so it is refused here.
    if (!body.fileSeen) {
        ReplyText(response, 400, QStringLiteral("<ERR>file1 is missing"));
        return;
    }
    // file is non-null here, because a null uploader or a non-author has already returned.
    Outcome<PackageRecord> package = context.app.catalogue().upload(*uploader, body.fields.values(), *file);
    if (!package) {
        ReplyRefusedText(context, response, package.refused());
        return;
    }
    ReplyText(response, 200, QStringLiteral("<OK>%1").arg(package->id));
}

} // namespace

void AddUploadRoute(httplib::Server& server, RouteContext& context, size_t maxPackageBytes)
{
    server.Post(R"(/webapp/up\.php)",
                [&context, maxPackageBytes](const httplib::Request& request, httplib::Response& response,
                                            const httplib::ContentReader& reader) {
                    upload(context, request, response, reader, maxPackageBytes);
                });
}

} // namespace webapp
