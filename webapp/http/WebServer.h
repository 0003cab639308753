#pragma once

#include "WebApp.h"
#include "app/Result.h"
#include "http/HttpReplies.h"

#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace webapp {

/// The HTTP side of the server: cpp-httplib with a thread pool, the routes, body limits and a
/// log line per request (method, path, status, milliseconds; never a query, password or cookie).
class WebServer
{
public:
    struct Options
    {
        int threads = 64;                           ///< connections served at once
        size_t maxPackageBytes = size_t(256) << 20; ///< "up.php" bodies
        size_t maxBodyBytes = size_t(1) << 20;      ///< every other body
        std::function<void(const QString&)> log;    ///< one line per request; stderr when empty
    };

    WebServer(WebApp& app, Options options);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    /// Binds the address; port 0 picks a free one. Returns the port.
    Result<int> bind(const QString& host, int port);
    /// Serves until stop(); blocks.
    void run();
    /// Binds and serves on a thread of its own (tests, benchmark).
    Result<int> start(const QString& host, int port);
    void stop();

private:
    void install();

    WebApp& app_;
    Options options_;
    std::unique_ptr<httplib::Server> server_;
    std::unique_ptr<RouteContext> context_;
    std::thread thread_;
    int listenSocket_ = -1;
};

} // namespace webapp
