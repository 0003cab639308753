#pragma once

#include "WebApp.h"
#include "service/Outcome.h"
#include "store/Records.h"

#include <QString>

#include <functional>
#include <optional>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace webapp {

/// What every route needs: the rules, and the log for failures the user only sees as an apology.
struct RouteContext
{
    WebApp& app;
    std::function<void(const QString&)> log;
    size_t maxBodyBytes = size_t(1) << 20; ///< bodies of every post but an upload

    /// The account of the request's session cookie; empty without a valid session. A storage
    /// failure is logged and counts as no session.
    std::optional<UserRecord> sessionUser(const httplib::Request& request) const;
};

/// The HTTP status of a refusal.
int StatusOf(Refusal refusal);

/// A plain text reply in code page 949, as the client reads its markers.
void ReplyText(httplib::Response& response, int status, const QString& text);

/// An HTML page in code page 949.
void ReplyPage(httplib::Response& response, int status, const QString& html);

/// A page for a refusal; internal failures are logged and shown only as an apology.
void ReplyRefusedPage(const RouteContext& context, httplib::Response& response, const Refused& refused);

/// A text reply for a refusal, starting with "<ERR>" so that it never carries a success marker.
void ReplyRefusedText(const RouteContext& context, httplib::Response& response, const Refused& refused);

/// The reply of a page that needs a session when the request has none.
void ReplyNeedsSignInPage(httplib::Response& response);

} // namespace webapp
