#pragma once

#include "http/FormFields.h"
#include "http/HttpReplies.h"

#include <optional>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace webapp {

/// A page request from a signed-in user, with its query or form fields.
struct PageRequest
{
    UserRecord viewer;
    FormFields form;
};

/// The viewer and fields of a page that needs a session. Without a session, or with fields that
/// cannot be read, the refusal page is already sent and nothing is returned.
std::optional<PageRequest> SignedInPageRequest(RouteContext& context, const httplib::Request& request,
                                               httplib::Response& response);

} // namespace webapp
