#include "http/FormFields.h"
#include "http/Routes.h"

#include <httplib.h>

namespace webapp {

namespace {

// The text fields of an upload are a handful of short values.
constexpr size_t kMaxFieldBytes = 64 * 1024;
const std::string kFileField = "file1";

void upload(RouteContext& context, const httplib::Request& request, httplib::Response& response,
            const httplib::ContentReader& reader, size_t maxPackageBytes)
{
    // Every refusal (status 400 and up) closes the connection, so an unread body cannot be taken
    // for the next request.
    const std::optional<UserRecord> uploader = context.sessionUser(request);
    if (!uploader) {
        ReplyText(response, 403, QStringLiteral("<ERR>로그인이 필요합니다."));
        return;
    }
    if (!uploader->isAuthor()) {
        ReplyText(response, 403, QStringLiteral("<ERR>시험지를 올릴 권한이 없습니다."));
        return;
    }
    if (!request.is_multipart_form_data()) {
        ReplyText(response, 400, QStringLiteral("<ERR>up.php takes a multipart/form-data post"));
        return;
    }
    Result<std::unique_ptr<IncomingPackage>> incoming = context.app.catalogue().receive();
    if (!incoming) {
        ReplyRefusedText(context, response, {Refusal::Internal, incoming.error()});
        return;
    }
    IncomingPackage& file = *incoming.value();

    struct Part
    {
        std::string name;
        std::string bytes;
        bool isFile = false;
    };
    std::vector<Part> parts;
    size_t fieldBytes = 0;
    bool fileSeen = false;
    QString problem;
    const bool read = reader(
        [&](const httplib::MultipartFormData& header) {
            const bool isFile = header.name == kFileField;
            if (isFile && fileSeen) {
                problem = QStringLiteral("file1 is given twice");
                return false;
            }
            fileSeen = fileSeen || isFile;
            parts.push_back({header.name, {}, isFile});
            return true;
        },
        [&](const char* data, size_t size) {
            if (parts.empty()) {
                return false;
            }
            Part& part = parts.back();
            if (part.isFile) {
                if (static_cast<size_t>(file.size()) + size > maxPackageBytes) {
                    problem = QStringLiteral("the package is larger than %1 MiB").arg(maxPackageBytes >> 20);
                    return false;
                }
                if (!file.append(data, size)) {
                    problem = QStringLiteral("cannot store the upload");
                    return false;
                }
                return true;
            }
            fieldBytes += size;
            if (fieldBytes > kMaxFieldBytes) {
                problem = QStringLiteral("the form's text fields are too long");
                return false;
            }
            part.bytes.append(data, size);
            return true;
        });
    if (!read) {
        ReplyText(response, 400,
                  QStringLiteral("<ERR>") + (problem.isEmpty() ? QStringLiteral("malformed multipart body") : problem));
        return;
    }
    FormFields form;
    for (const Part& part : parts) {
        if (part.isFile) {
            continue;
        }
        if (const Status added = form.add(part.name, part.bytes); !added) {
            ReplyText(response, 400, QStringLiteral("<ERR>") + added.error());
            return;
        }
    }
    if (!fileSeen) {
        ReplyText(response, 400, QStringLiteral("<ERR>file1 is missing"));
        return;
    }
    Outcome<PackageRecord> package = context.app.catalogue().upload(*uploader, form.values(), file);
    if (!package) {
        ReplyRefusedText(context, response, package.refused());
        return;
    }
    ReplyText(response, 200, QStringLiteral("<OK>%1").arg(package->id));
}

} // namespace

void AddUploadRoute(httplib::Server& server, RouteContext& context, size_t maxPackageBytes)
{
    server.Post(R"(/webapp/up\.php)", [&context, maxPackageBytes](const httplib::Request& request,
                                                                 httplib::Response& response,
                                                                 const httplib::ContentReader& reader) {
        upload(context, request, response, reader, maxPackageBytes);
    });
}

} // namespace webapp
