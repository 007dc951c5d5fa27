// mphi-serve: the section, its curve and a load sweep in the browser. Serves the page
// compiled into it and the JSON interface, running the library in-process.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include <malloc.h>
#include <sys/resource.h>

#include "server/full_response_json.hpp"
#include "server/http_server.hpp"
#include "server/input_upload.hpp"
#include "server/interaction_interface.hpp"
#include "server/json_interface.hpp"
#include "server/materials_interface.hpp"
#include "server/page_files.hpp"

namespace {

constexpr int default_port = 8715;

const char* usage =
    "usage: mphi-serve [--port N] [--host ADDR] [--deadline SECONDS]\n"
    "Serves the mphi page and its JSON interface (default http://127.0.0.1:8715/).\n"
    "--port 0 takes a free port; the address to open is printed on start.\n"
    "The loopback address is used unless --host names another one.\n"
    "--deadline: the time a request's analyses may take, waiting for a core included\n"
    "(default 20 s); a sweep then answers with the loads analysed before it.\n"
    "Bodies are limited to 64 KiB; a connection whose request has not arrived 5 s after\n"
    "it opened (or after its previous answer) is closed.\n";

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

mphi::web::http_answer problem(int status, const std::string& message) {
    return mphi::web::json_answer({status, mphi::web::problem_json({"", message})});
}

using mphi::web::limited_analyses;
using mphi::web::reply;

// Answered at once on the event thread: no analysis.
struct immediate_route {
    std::string_view path;
    reply (*handler)(const std::string& body);
};
const immediate_route immediate_routes[] = {
    {"/api/check", mphi::web::check_request},
    {"/api/confinement", mphi::web::confinement_request},
    {"/api/derived", mphi::web::derived_request},
    {"/api/read_input", mphi::web::read_input_request},
};

// Analyses: on a thread of their own, each analysis waiting for a core.
struct analysis_route {
    std::string_view path;
    reply (*handler)(const std::string& body, const limited_analyses& analyses);
};
const analysis_route analysis_routes[] = {
    {"/api/analyse", [](const std::string& body, const limited_analyses& a) { return mphi::web::analyse_request(body, a.plain); }},
    {"/api/sweep", [](const std::string& body, const limited_analyses& a) { return mphi::web::sweep_request(body, a.plain); }},
    {"/api/analyse_materials",
     [](const std::string& body, const limited_analyses& a) { return mphi::web::analyse_materials_request(body, a.with_materials); }},
    // On its own two threads (interaction_threads), not the slots.
    {"/api/interaction", [](const std::string& body, const limited_analyses&) { return mphi::web::interaction_request(body); }},
    // On a thread of its own but outside the slots: a full response is bounded (120 steps)
    // and takes no slot yet.
    {"/api/full", [](const std::string& body, const limited_analyses&) { return mphi::web::full_response_request(body); }},
};

// The page's files, the JSON interface and, for anything else, a refusal.
mphi::web::routed_request route(mphi::web::http_request& request) {
    using mphi::web::http_answer;
    const bool get = request.method == "GET";
    for (const mphi::web::page_file& file : mphi::web::page_files()) {
        if (request.path != file.path && !(file.path == "/index.html" && request.path == "/")) continue;
        if (!get) return {problem(405, "only GET is served here"), {}};
        return {http_answer{200, std::string(content_type(file.path)), std::string(file.body), true}, {}};
    }
    // The page has no icon; a browser asks for one all the same.
    if (request.path == "/favicon.ico" && get) return {http_answer{204, "", "", false}, {}};
    const bool post = request.method == "POST";
    for (const immediate_route& r : immediate_routes) {
        if (request.path != r.path) continue;
        if (!post) return {problem(405, "only POST is served here"), {}};
        return {mphi::web::json_answer(r.handler(request.body)), {}};
    }
    for (const analysis_route& r : analysis_routes) {
        if (request.path != r.path) continue;
        if (!post) return {problem(405, "only POST is served here"), {}};
        return {std::nullopt, [body = std::move(request.body), handler = r.handler](const limited_analyses& analyses) {
                    return mphi::web::json_answer(handler(body, analyses));
                }};
    }
    return {problem(404, "no such path"), {}};
}

// Connections are descriptors: as many as the system lets this process have.
void raise_descriptor_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = default_port;
    mphi::web::server_limits limits;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if ((arg == "--port" || arg == "--host" || arg == "--deadline") && i + 1 < argc) {
            const std::string_view value = argv[++i];
            if (arg == "--host") {
                host = value;
                continue;
            }
            const char* end_of_value = value.data() + value.size();
            if (arg == "--deadline") {
                double seconds = 0;
                const auto [end, ec] = std::from_chars(value.data(), end_of_value, seconds);
                if (ec != std::errc() || end != end_of_value || !(seconds > 0 && seconds <= 3600)) {
                    return fail("--deadline takes a number of seconds above 0 up to 3600, not \"" + std::string(value) + "\"");
                }
                limits.analysis_deadline = std::chrono::milliseconds(static_cast<long long>(seconds * 1000 + 0.5));
                continue;
            }
            const auto [end, ec] = std::from_chars(value.data(), end_of_value, port);
            if (ec != std::errc() || end != end_of_value || port < 0 || port > 65535) {
                return fail("--port takes a number from 0 to 65535, not \"" + std::string(value) + "\"");
            }
            continue;
        }
        std::fputs(usage, stderr);
        return 2;
    }

    // A few malloc arenas for all the analyses' threads: glibc would otherwise open up to
    // eight per core as they contend and keep each one's freed memory, so that the server's
    // memory grew with the load it had seen rather than the load it has.
    mallopt(M_ARENA_MAX, 4);
    raise_descriptor_limit();
    // An analysis is CPU work of a few milliseconds: one at a time per core, the rest wait.
    limits.cores_for_analyses = std::max(1u, std::thread::hardware_concurrency());

    mphi::web::http_server server(limits, route);
    const std::optional<int> bound = server.listen(host, port);
    if (!bound) return fail("cannot listen on " + host + " port " + std::to_string(port));
    const bool v6 = host.find(':') != std::string::npos;
    std::printf("mphi-serve: open http://%s%s%s:%d/\n", v6 ? "[" : "", host.c_str(), v6 ? "]" : "", *bound);
    std::fflush(stdout);
    server.run();
    return 0;
}
