/*
 * Serves the catalogue routes: the package list page, package downloads, and the plain text
 * category and grade lists. The list page and the download need a session through
 * SignedInPageRequest; they pass the viewer and query fields to the catalogue service, whose
 * refusals become error pages. A download looks the package up, opens its file, and streams it in
 * chunks from a shared QFile that the response closes at the end. The text lists need no session
 * and fall back to the default lists when no usable group id is found.
 */
#include "http/FormFields.h"
#include "http/PageRequest.h"
#include "http/Routes.h"
#include "pages/CataloguePage.h"
#include "pages/Html.h"
#include "service/FieldRules.h"

#include <QFile>
#include <QUrl>

#include <httplib.h>

#include <array>
#include <memory>

namespace webapp {

namespace {

// A missing or non-numeric page gives 1; other values are clamped into 1..1000000, so "0" gives 1
// and "2000000" gives 1000000.
int pageNumber(const FormFields& form)
{
    bool ok = false;
    const int page = form.value(QStringLiteral("page")).toInt(&ok);
    return ok ? std::clamp(page, 1, 1000000) : 1;
}

void catalogue(RouteContext& context, const httplib::Request& request, httplib::Response& response)
{
    const std::optional<PageRequest> signedIn = SignedInPageRequest(context, request, response);
    if (!signedIn) {
        return;
    }
    const UserRecord& viewer = signedIn->viewer;
    const FormFields& form = signedIn->form;
    // The search text q is passed untrimmed, unlike UIDKEY.
    Outcome<CatalogueView> view = context.app.catalogue().catalogue(
        viewer, form.value(QStringLiteral("UIDKEY")).trimmed(), form.value(QStringLiteral("q")), pageNumber(form));
    if (!view) {
        ReplyRefusedPage(context, response, view.refused());
        return;
    }
    ReplyPage(response, 200, RenderCataloguePage(view.value()));
}

void download(RouteContext& context, const httplib::Request& request, httplib::Response& response)
{
    const std::optional<PageRequest> signedIn = SignedInPageRequest(context, request, response);
    if (!signedIn) {
        return;
    }
    const UserRecord& viewer = signedIn->viewer;
    const FormFields& form = signedIn->form;
    bool isNumber = false;
    const qint64 id = form.value(QStringLiteral("id")).toLongLong(&isNumber);
    if (!isNumber) {
        ReplyRefusedPage(context, response, {Refusal::BadInput, QStringLiteral("시험지 번호가 없습니다.")});
        return;
    }
    auto file = std::make_shared<QFile>();
    // The Outcome needs a value before the loop; each pass either replaces it with a ticket or
    // returns.
    Outcome<DownloadTicket> ticket = Refused{};
    // A replacement upload may retire the file between the lookup and the open; one more lookup
    // then finds the new revision.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ticket = context.app.catalogue().download(viewer, form.value(QStringLiteral("uid")).trimmed(), id);
        if (!ticket) {
            ReplyRefusedPage(context, response, ticket.refused());
            return;
        }
        file->setFileName(ticket->filePath);
        if (file->open(QIODevice::ReadOnly)) {
            break;
        }
    }
    // Reached when both attempts got a ticket but neither could open its file; ticket still holds
    // the last lookup for the logged message.
    if (!file->isOpen()) {
        ReplyRefusedPage(context, response,
                         {Refusal::Internal, QStringLiteral("package file missing: ") + ticket->filePath});
        return;
    }
    const QString name = CatalogueService::downloadFileName(ticket->package);
    // The quoted filename is a fixed ASCII name for clients that ignore filename*. The filename*
    // parameter carries the real name, percent-encoded as UTF-8.
    response.set_header("Content-Disposition", ("attachment; filename=\"package.QTZ\"; filename*=UTF-8''" +
                                                QUrl::toPercentEncoding(name).toStdString()));
    response.set_header("Cache-Control", "no-store");
    // The length is taken from the file as opened, and the provider below serves offsets within
    // it.
    const auto size = static_cast<size_t>(file->size());
    response.set_content_provider(
        size, "application/octet-stream",
        [file](size_t offset, size_t length, httplib::DataSink& sink) {
            constexpr size_t kChunk = size_t(64) * 1024;
            std::array<char, kChunk> buffer{};
            // Each call seeks to the requested offset and sends at most 64 KiB, so cpp-httplib
            // calls again for the rest. A failed seek, or a read of no bytes, returns false and
            // ends the response.
            if (!file->seek(static_cast<qint64>(offset))) {
                return false;
            }
            const qint64 read = file->read(buffer.data(), static_cast<qint64>(std::min(length, kChunk)));
            if (read <= 0) {
                return false;
            }
            return sink.write(buffer.data(), static_cast<size_t>(read));
        },
        [file](bool) { file->close(); });
}

void textList(RouteContext& context, const httplib::Request& request, httplib::Response& response, bool categories)
{
    Result<FormFields> form = FormFields::fromRequest(request);
    if (!form) {
        ReplyText(response, 400, QStringLiteral("<ERR>") + form.error());
        return;
    }
    // The lists are no secret; a missing or odd group id gets the defaults every group starts with.
    QString groupId = form->value(QStringLiteral("GID")).trimmed();
    // Grades follow the signed-in user's group rather than GID. Without a session the group id is
    // empty, so the defaults are returned.
    if (!categories) {
        const std::optional<UserRecord> viewer = context.sessionUser(request);
        groupId = viewer ? viewer->groupId : QString();
    }
    if (!FieldRules::isGroupId(groupId)) {
        groupId.clear();
    }
    Result<QStringList> items =
        categories ? context.app.catalogue().categories(groupId) : context.app.catalogue().grades(groupId);
    if (!items) {
        ReplyRefusedText(context, response, {Refusal::Internal, items.error()});
        return;
    }
    ReplyText(response, 200, items->join(u'|'));
}

} // namespace

void AddCatalogueRoutes(httplib::Server& server, RouteContext& context)
{
    server.Get(R"(/webapp/splist\.php)", [&context](const httplib::Request& request, httplib::Response& response) {
        catalogue(context, request, response);
    });
    server.Get(R"(/webapp/download\.php)", [&context](const httplib::Request& request, httplib::Response& response) {
        download(context, request, response);
    });
    server.Get(R"(/webapp/catlist\.php)", [&context](const httplib::Request& request, httplib::Response& response) {
        textList(context, request, response, true);
    });
    server.Get(R"(/webapp/gradelist\.php)", [&context](const httplib::Request& request, httplib::Response& response) {
        textList(context, request, response, false);
    });
}

} // namespace webapp
