#pragma once

#include <QString>

#include <string>

namespace httplib {
struct Request;
}

namespace webapp {

inline constexpr const char* kSessionCookieName = "ZELTAR_SESSION";

/// The session cookie's value in the request, or empty.
QString SessionTokenOf(const httplib::Request& request);

/// The Set-Cookie value that hands out a session: for the whole host (the registration page lives
/// outside /webapp/), unreadable to scripts, and not sent along with other sites' form posts.
std::string SessionCookieHeader(const QString& token);

} // namespace webapp
