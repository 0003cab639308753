/*
 * Builds the viewer and fields of a signed-in page request. The session is checked first, so a
 * request without one gets the sign-in page even when its fields would not decode.
 */
#include "http/PageRequest.h"

#include <httplib.h>

namespace webapp {

std::optional<PageRequest> SignedInPageRequest(RouteContext& context, const httplib::Request& request,
                                               httplib::Response& response)
{
    std::optional<UserRecord> viewer = context.sessionUser(request);
    if (!viewer) {
        ReplyNeedsSignInPage(response);
        return std::nullopt;
    }
    Result<FormFields> form = FormFields::fromRequest(request);
    if (!form) {
        ReplyRefusedPage(context, response, {Refusal::BadInput, form.error()});
        return std::nullopt;
    }
    return PageRequest{std::move(*viewer), std::move(form).value()};
}

} // namespace webapp
