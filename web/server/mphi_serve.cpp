// mphi-serve: the section, its curve and a load sweep in the browser. Serves the page
// compiled into it and the JSON interface, running the library in-process.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include <malloc.h>

#include <httplib.h>

#include "server/input_upload.hpp"
#include "server/json_interface.hpp"
#include "server/materials_interface.hpp"
#include "server/page_files.hpp"

namespace {

constexpr int default_port = 8715;
constexpr std::size_t max_body_bytes = 64 * 1024;
// Threads for connections: more than the cores, so that a refusal or the page is answered
// while the analyses wait for a core; a browser keeps several connections open.
constexpr std::size_t connection_threads = 32;

const char* usage =
    "usage: mphi-serve [--port N] [--host ADDR]\n"
    "Serves the mphi page and its JSON interface (default http://127.0.0.1:8715/).\n"
    "--port 0 takes a free port; the address to open is printed on start.\n"
    "The loopback address is used unless --host names another one.\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "mphi-serve: %s\n", message.c_str());
    return 2;
}

std::string_view content_type(std::string_view path) {
    if (path.ends_with(".html")) return "text/html; charset=utf-8";
    if (path.ends_with(".js")) return "text/javascript; charset=utf-8";
    if (path.ends_with(".css")) return "text/css; charset=utf-8";
    if (path.ends_with(".svg")) return "image/svg+xml";
    return "application/octet-stream";
}

void send_json(httplib::Response& res, const mphi::web::reply& reply) {
    res.status = reply.status;
    // Invalid UTF-8 in a message (an echoed field name) is replaced, never an exception.
    res.set_content(reply.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json");
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = default_port;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if ((arg == "--port" || arg == "--host") && i + 1 < argc) {
            const std::string_view value = argv[++i];
            if (arg == "--host") {
                host = value;
                continue;
            }
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
                return fail("--port takes a number from 0 to 65535, not \"" + std::string(value) + "\"");
            }
            continue;
        }
        std::fputs(usage, stderr);
        return 2;
    }

    // A few malloc arenas for all the connection threads: glibc would otherwise open up to
    // eight per core as they contend and keep each one's freed memory, so that the server's
    // memory grew with the load it had seen rather than the load it has.
    mallopt(M_ARENA_MAX, 4);

    // An analysis is CPU work of a few milliseconds: one at a time per core, the rest wait.
    // The analyses with and without material settings share the cores.
    const mphi::web::limited_analyses analyses =
        mphi::web::analyses_with_limited_slots(std::max(1u, std::thread::hardware_concurrency()));
    const mphi::web::analyse_function analyse_on_a_core = analyses.plain;

    httplib::Server server;
    // httplib's default, SO_REUSEPORT, would let a second server take the same port and
    // split the requests with the first: a port in use must be refused instead.
    server.set_socket_options([](int sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.new_task_queue = [] { return new httplib::ThreadPool(connection_threads); };
    server.set_payload_max_length(max_body_bytes);
    server.set_keep_alive_timeout(2);
    server.set_read_timeout(5);
    server.set_write_timeout(5);

    for (const mphi::web::page_file& file : mphi::web::page_files()) {
        const std::string path = file.path == "/index.html" ? "/" : std::string(file.path);
        server.Get(path, [&file](const httplib::Request&, httplib::Response& res) {
            res.set_content(file.body.data(), file.body.size(), std::string(content_type(file.path)).c_str());
            res.set_header("Cache-Control", "no-cache");
        });
    }
    // The page has no icon; a browser asks for one all the same.
    server.Get("/favicon.ico", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server.Post("/api/analyse", [&](const httplib::Request& req, httplib::Response& res) {
        send_json(res, mphi::web::analyse_request(req.body, analyse_on_a_core));
    });
    server.Post("/api/sweep", [&](const httplib::Request& req, httplib::Response& res) {
        send_json(res, mphi::web::sweep_request(req.body, analyse_on_a_core));
    });
    server.Post("/api/check", [](const httplib::Request& req, httplib::Response& res) {
        send_json(res, mphi::web::check_request(req.body));
    });
    server.Post("/api/read_input", [](const httplib::Request& req, httplib::Response& res) {
        send_json(res, mphi::web::read_input_request(req.body));
    });
    server.Post("/api/analyse_materials", [&](const httplib::Request& req, httplib::Response& res) {
        send_json(res, mphi::web::analyse_materials_request(req.body, analyses.with_materials));
    });
    server.Post("/api/confinement", [](const httplib::Request& req, httplib::Response& res) {
        send_json(res, mphi::web::confinement_request(req.body));
    });
    server.Post("/api/derived", [](const httplib::Request& req, httplib::Response& res) {
        send_json(res, mphi::web::derived_request(req.body));
    });
    // Refusals of the transport (too large a body, no such path) in the interface's form.
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request& req, httplib::Response& res) {
        // The interface's own refusals carry their message already.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        std::string message = "HTTP status " + std::to_string(res.status);
        if (res.status == 413) message = "the body is larger than 64 KiB";
        // httplib keeps a form body (curl's default type) to 8 KiB.
        if (res.status == 413 && req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded")) {
            message = "a body sent as a form is limited to 8 KiB: send it as Content-Type: application/json (up to 64 KiB)";
        }
        if (res.status == 404) message = "no such path";
        send_json(res, {res.status, mphi::web::problem_json({"", message})});
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string message = "internal error";
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            message += std::string(": ") + e.what();
        } catch (...) {
        }
        send_json(res, {500, mphi::web::problem_json({"", message})});
    });

    const int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound < 0) return fail("cannot listen on " + host + " port " + std::to_string(port));
    const bool v6 = host.find(':') != std::string::npos;
    std::printf("mphi-serve: open http://%s%s%s:%d/\n", v6 ? "[" : "", host.c_str(), v6 ? "]" : "", bound);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : fail("the server stopped");
}
