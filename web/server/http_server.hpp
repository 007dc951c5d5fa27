#pragma once

// The HTTP/1.1 transport of mphi-serve: every connection on one event thread, so that idle
// or slow connections cost a socket and a timer rather than a thread, and the page and the
// small requests are answered while the analyses wait for a core. Analyses run on threads
// of their own, one core each at a time, and are cancelled by the request's deadline or
// when its client has gone.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/json_interface.hpp"
#include "server/materials_interface.hpp"

namespace mphi::web {

struct server_limits {
    std::size_t max_body_bytes = 64 * 1024;
    std::size_t max_header_bytes = 8 * 1024;
    // From a connection's opening, or the end of its previous answer, to the last byte of
    // its next request: an idle or trickling connection is closed after it.
    std::chrono::milliseconds request_timeout{5000};
    // For an answer to be taken by the client.
    std::chrono::milliseconds write_timeout{5000};
    // From a request's arrival to the end of its analyses (waiting for a core included);
    // the answer then holds what was done and says that the deadline stopped it.
    std::chrono::milliseconds analysis_deadline{20000};
    // While a request waits or works, a "100 Continue" is sent this often: to a client
    // that has closed its socket the system answers with a reset, which cancels the work
    // (a client that only half-closed takes it and gets its answer).
    std::chrono::milliseconds probe_interval{250};
    std::size_t max_connections = 2000;
    std::size_t max_analysis_requests = 64;  // at work or waiting for a core at once
    unsigned cores_for_analyses = 1;         // analyses at once: one per core
};

struct http_answer {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
    bool no_cache = false;
};

// An interface reply as an HTTP answer.
http_answer json_answer(const reply& reply);

struct http_request {
    std::string_view method;
    std::string_view path;  // without the query
    std::string body;
};

// What a request asks for: an answer at once (the page, a check, a refusal) or analyses,
// run on a thread of their own with the analyse functions given, which wait for a core
// and honour the request's deadline and client.
using analysis_job = std::function<http_answer(const limited_analyses& analyses)>;
struct routed_request {
    std::optional<http_answer> answer;
    analysis_job analyses;
};
using request_router = std::function<routed_request(http_request& request)>;

class http_server {
public:
    http_server(const server_limits& limits, request_router router);
    ~http_server();
    http_server(const http_server&) = delete;
    http_server& operator=(const http_server&) = delete;

    // The port listened on (a free one for port 0), or nothing when the address or the
    // port cannot be taken.
    std::optional<int> listen(const std::string& host, int port);
    // Serves until SIGINT or SIGTERM; then cancels the analyses, waits for their threads
    // and returns.
    void run();

    struct state;

private:
    std::unique_ptr<state> state_;
};

}  // namespace mphi::web
