#pragma once

class ServerClient;
class WebSession;
struct ClientGlobals;

/// What every window of the client shares: the common state, the way to the server and the
/// web session. Owned by ExamClient, which outlives every window.
struct ClientServices
{
    ClientGlobals& globals;
    ServerClient& server;
    WebSession& web;
};
