#include "server/http_server.hpp"

#include "server/analysis_slots.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace mphi::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// Bytes held from a connection beyond the request being parsed: a pipelined request that
// arrives while an analysis runs waits here, the rest in the system's buffer.
constexpr std::size_t connection_buffer_bytes = 16 * 1024;
// After an answer that ends the connection, what the client still sends is read and thrown
// away up to a small amount, then no longer read, and the connection is closed a little
// later: closing with unread input at once (a reset) could destroy the answer before the
// client has read it, and a client that streams on is held back by its full window.
constexpr std::size_t linger_bytes = 64 * 1024;
constexpr std::chrono::milliseconds linger_time{2000};
// When the descriptors run out, accepting waits this long before it tries again.
constexpr std::chrono::milliseconds accept_retry{100};

constexpr std::string_view continue_line = "HTTP/1.1 100 Continue\r\n\r\n";

std::string problem_body(const std::string& message) { return problem_json({"", message}).dump(); }

std::string seconds_text(std::chrono::milliseconds time) {
    const auto ms = time.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

enum class stop_reason { none, deadline, client_gone, server_stopping };

// One request's analyses, shared by the event thread (which cancels) and the request's
// own thread (which analyses).
struct analysis_work {
    std::atomic<bool> cancel{false};
    std::atomic<stop_reason> reason{stop_reason::none};

    void stop(stop_reason why) {
        stop_reason none = stop_reason::none;
        reason.compare_exchange_strong(none, why);
        cancel = true;
    }
};

}  // namespace

http_answer json_answer(const reply& reply) {
    // Invalid UTF-8 in a message (an echoed field name) is replaced, never an exception.
    return {reply.status, "application/json",
            reply.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), false};
}

struct http_server::state {
    state(const server_limits& limits, request_router router)
        : limits(limits), router(std::move(router)), slots(limits.cores_for_analyses) {}

    const server_limits limits;
    const request_router router;
    analysis_slots slots;
    std::size_t connections = 0;       // event thread only
    std::size_t analysis_requests = 0;  // event thread only

    // The analyses' threads, so that stopping can cancel them and wait for them.
    std::mutex work_mutex;
    std::condition_variable work_done;
    std::set<std::shared_ptr<analysis_work>> running;

    // Declared after what the connections use, so that the connections still held by
    // pending handlers are destroyed (with the context) before it.
    asio::io_context context{1};
    tcp::acceptor acceptor{context};
    asio::steady_timer accept_timer{context};
    asio::signal_set signals{context, SIGINT, SIGTERM};

    void accept();
    std::string stop_message(stop_reason why) const;
    limited_analyses analyses_for(std::shared_ptr<analysis_work> work);
};

namespace {

class connection : public std::enable_shared_from_this<connection> {
public:
    connection(http_server::state& server, tcp::socket socket)
        : server_(server), stream_(std::move(socket)), buffer_(connection_buffer_bytes),
          probe_timer_(server.context), deadline_timer_(server.context) {
        ++server_.connections;
    }
    ~connection() { --server_.connections; }

    void start() { read_request(); }

private:
    void read_request() {
        parser_.emplace();
        parser_->body_limit(server_.limits.max_body_bytes);
        parser_->header_limit(static_cast<std::uint32_t>(server_.limits.max_header_bytes));
        stream_.expires_after(server_.limits.request_timeout);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](error_code ec, std::size_t) { self->on_header(ec); });
    }

    void on_header(error_code ec) {
        if (ec) return refuse_transport(ec);
        const auto& request = parser_->get();
        if (beast::iequals(request[http::field::expect], "100-continue") && !parser_->is_done()) {
            // The client waits for this before it sends the body.
            asio::async_write(stream_, asio::buffer(continue_line.data(), continue_line.size()),
                              [self = shared_from_this()](error_code ec, std::size_t) {
                if (ec) return self->close();
                self->read_body();
            });
            return;
        }
        read_body();
    }

    void read_body() {
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](error_code ec, std::size_t) {
            if (ec) return self->refuse_transport(ec);
            self->handle_request();
        });
    }

    // A request that cannot be read: refused with a status and the connection ended, or
    // just ended where nothing of a request came.
    void refuse_transport(error_code ec) {
        if (ec == http::error::end_of_stream) return shut_down();
        if (ec == beast::error::timeout) {
            if (!parser_->got_some() && buffer_.size() == 0) return close();
            return answer_and_close({408, "application/json",
                                     problem_body("the request did not arrive within " +
                                                  seconds_text(server_.limits.request_timeout)),
                                     false});
        }
        if (ec == http::error::body_limit) {
            return answer_and_close({413, "application/json",
                                     problem_body("the body is larger than " +
                                                  std::to_string(server_.limits.max_body_bytes / 1024) + " KiB"),
                                     false});
        }
        if (ec == http::error::header_limit) {
            return answer_and_close({431, "application/json",
                                     problem_body("the request's header is larger than " +
                                                  std::to_string(server_.limits.max_header_bytes / 1024) + " KiB"),
                                     false});
        }
        if (ec == http::error::partial_message) return close();  // the client ended mid-request
        if (ec.category() == make_error_code(http::error::bad_target).category()) {
            return answer_and_close({400, "application/json", problem_body("not an HTTP request: " + ec.message()), false});
        }
        close();  // reset, or another failure of the socket
    }

    void handle_request() {
        auto& message = parser_->get();
        version_ = message.version();
        keep_alive_ = message.keep_alive();
        const std::string_view target(message.target().data(), message.target().size());
        http_request request{std::string_view(message.method_string().data(), message.method_string().size()),
                             target.substr(0, target.find('?')), std::move(message.body())};
        routed_request routed;
        try {
            routed = server_.router(request);
        } catch (const std::exception& e) {
            routed.answer = http_answer{500, "application/json", problem_body(std::string("internal error: ") + e.what())};
        }
        if (routed.answer) return write_answer(std::move(*routed.answer));
        if (server_.analysis_requests >= server_.limits.max_analysis_requests) {
            return write_answer({503, "application/json",
                                 problem_body(std::to_string(server_.analysis_requests) +
                                              " requests are analysing or waiting for a core: try again shortly"),
                                 false});
        }
        start_analyses(std::move(routed.analyses));
    }

    void start_analyses(analysis_job analyses) {
        ++server_.analysis_requests;
        work_ = std::make_shared<analysis_work>();
        {
            std::lock_guard lock(server_.work_mutex);
            server_.running.insert(work_);
        }
        stream_.expires_never();
        deadline_timer_.expires_after(server_.limits.analysis_deadline);
        deadline_timer_.async_wait([self = shared_from_this(), work = work_](error_code ec) {
            if (!ec) work->stop(stop_reason::deadline);
        });
        try {
            start_thread(std::move(analyses));
        } catch (const std::system_error&) {
            // No thread to be had: the request is refused, the server goes on.
            {
                std::lock_guard lock(server_.work_mutex);
                server_.running.erase(work_);
            }
            analyses_done({503, "application/json",
                           problem_body("no thread can be started for the analyses: try again shortly"), false});
            return;
        }
        arm_probe();
        watch();
    }

    void start_thread(analysis_job analyses) {
        std::thread([self = shared_from_this(), &server = server_, work = work_, analyses = std::move(analyses),
                     analyse = server_.analyses_for(work_)]() mutable {
            http_answer answer;
            try {
                answer = analyses(analyse);
            } catch (const std::exception& e) {
                answer = {500, "application/json", problem_body(std::string("internal error: ") + e.what())};
            }
            // The connection goes with the answer: it is only ever touched, and destroyed, on
            // the event thread.
            asio::post(server.context, [self = std::move(self), answer = std::move(answer)]() mutable {
                self->analyses_done(std::move(answer));
            });
            // The last thing this thread does: stopping waits for it.
            std::lock_guard lock(server.work_mutex);
            server.running.erase(work);
            server.work_done.notify_all();
        }).detach();
    }

    // Reads while the analyses run, to learn of a reset or of the client's end of input
    // (a pipelined request is kept in the buffer for later).
    void watch() {
        if (watching_ || closed_ || peer_done_ || buffer_.size() >= connection_buffer_bytes) return;
        watching_ = true;
        stream_.socket().async_read_some(buffer_.prepare(connection_buffer_bytes - buffer_.size()),
                                         [self = shared_from_this()](error_code ec, std::size_t n) {
            self->watching_ = false;
            if (!ec) {
                self->buffer_.commit(n);
                if (self->work_) self->watch();
            } else if (ec == asio::error::eof) {
                self->peer_done_ = true;  // half-closed: its answers still go out
            } else if (ec != asio::error::operation_aborted) {
                self->client_gone();
            }
            self->proceed();
        });
    }

    void arm_probe() {
        probe_timer_.expires_after(server_.limits.probe_interval);
        probe_timer_.async_wait([self = shared_from_this()](error_code ec) {
            if (ec || !self->work_ || self->closed_) return;
            // Only where the watch cannot tell: after the client's end of input (a client
            // that closed its socket answers the probe with a reset; one that only
            // half-closed takes it as the interim answer it is), or while a full buffer
            // stops the watch. A client still sending is not probed: some (Node's fetch)
            // refuse an interim answer they did not ask for. An HTTP/1.0 client need not
            // take one at all.
            if (self->version_ >= 11 && !self->writing_ && !self->watching_) {
                self->writing_ = true;
                asio::async_write(self->stream_.socket(), asio::buffer(continue_line.data(), continue_line.size()),
                                  [self](error_code ec, std::size_t) {
                    self->writing_ = false;
                    if (ec) self->client_gone();
                    self->proceed();
                });
            }
            self->arm_probe();
        });
    }

    void client_gone() {
        gone_ = true;
        if (work_) work_->stop(stop_reason::client_gone);
    }

    void analyses_done(http_answer answer) {
        --server_.analysis_requests;
        work_.reset();
        probe_timer_.cancel();
        deadline_timer_.cancel();
        if (gone_ || closed_) return close();
        waiting_answer_ = std::move(answer);
        proceed();
    }

    // Goes on once nothing else is being written: the answer waiting, then the next request.
    void proceed() {
        if (closed_) return;
        if (gone_ && !work_) return close();
        if (waiting_answer_ && !writing_) {
            http_answer answer = std::move(*waiting_answer_);
            waiting_answer_.reset();
            write_answer(std::move(answer));
            return;
        }
        if (next_request_ && !watching_ && !writing_) {
            next_request_ = false;
            read_request();
        }
    }

    void write_answer(http_answer answer, bool then_close = false) {
        auto response = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(answer.status), version_ ? version_ : 11);
        if (!answer.content_type.empty()) response->set(http::field::content_type, answer.content_type);
        if (answer.no_cache) response->set(http::field::cache_control, "no-cache");
        response->body() = std::move(answer.body);
        response->keep_alive(keep_alive_ && !then_close);
        response->prepare_payload();
        writing_ = true;
        stream_.expires_after(server_.limits.write_timeout);
        http::async_write(stream_, *response, [self = shared_from_this(), response](error_code ec, std::size_t) {
            self->writing_ = false;
            if (ec) return self->close();
            if (!response->keep_alive()) return self->shut_down();
            // The watch of the analyses is stopped before the next request is read.
            self->next_request_ = true;
            if (self->watching_) self->stream_.socket().cancel();
            self->proceed();
        });
    }

    void answer_and_close(http_answer answer) {
        keep_alive_ = false;
        if (!version_) version_ = parser_ && parser_->is_header_done() ? parser_->get().version() : 11;
        write_answer(std::move(answer), true);
    }

    // Ends the sending side; the connection is closed when the client ends its own, or
    // after the linger time.
    void shut_down() {
        if (closed_) return;
        error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        if (ec) return close();
        stream_.expires_never();
        deadline_timer_.expires_after(linger_time);
        deadline_timer_.async_wait([self = shared_from_this()](error_code ec) {
            if (!ec) self->close();
        });
        buffer_.consume(buffer_.size());
        linger();
    }

    void linger() {
        stream_.socket().async_read_some(buffer_.prepare(connection_buffer_bytes),
                                         [self = shared_from_this()](error_code ec, std::size_t n) {
            if (ec) return self->close();
            self->lingered_ += n;
            // Beyond what is thrown away, nothing more is read: the timer closes.
            if (self->lingered_ < linger_bytes) self->linger();
        });
    }

    void close() {
        if (closed_) return;
        closed_ = true;
        probe_timer_.cancel();
        deadline_timer_.cancel();
        if (work_) work_->stop(stop_reason::client_gone);
        error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.close();
    }

    http_server::state& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    unsigned version_ = 0;
    bool keep_alive_ = false;

    std::shared_ptr<analysis_work> work_;
    asio::steady_timer probe_timer_;
    asio::steady_timer deadline_timer_;
    std::optional<http_answer> waiting_answer_;
    bool watching_ = false;      // a read of the watch is pending
    bool writing_ = false;       // an answer or a probe is being written
    bool next_request_ = false;  // the answer is out: read the next request
    bool peer_done_ = false;     // the client has ended its input
    bool gone_ = false;          // the client has gone: nothing more is written
    bool closed_ = false;
    std::size_t lingered_ = 0;
};

}  // namespace

std::string http_server::state::stop_message(stop_reason why) const {
    switch (why) {
        case stop_reason::deadline:
            return "the request's deadline of " + seconds_text(limits.analysis_deadline) + " stopped the analysis";
        case stop_reason::client_gone: return "the client went away";
        case stop_reason::server_stopping: return "the server is stopping";
        case stop_reason::none: break;
    }
    return "the analysis was cancelled";
}

limited_analyses http_server::state::analyses_for(std::shared_ptr<analysis_work> work) {
    // All share the cores: a run waits for a free one, or, cancelled already, runs at once
    // (it then returns at once); a cancelled run says why the request stopped it.
    auto in_slot = [this, work](const auto& run) {
        if (!slots.acquire(work->cancel)) return run();
        const held_slot held{slots};
        return run();
    };
    auto with = [this, work, in_slot](const section_input& section, const material_settings& materials) {
        analysis_options options;
        options.cancel = &work->cancel;
        options.materials = materials;
        analysis_result result = in_slot([&] { return analyse(section, options); });
        if (result.cancelled && result.error) result.error->message = stop_message(work->reason);
        return result;
    };
    auto full = [this, work, in_slot](const section_input& section, const full_response_settings& given) {
        full_response_settings settings = given;
        settings.cancel = &work->cancel;
        full_response_result result = in_slot([&] { return full_response(section, settings); });
        if (result.cancelled) {
            if (result.first_yield.error) result.first_yield.error->message = stop_message(work->reason);
            if (result.error) result.error->message = stop_message(work->reason);
        }
        return result;
    };
    return {[with](const section_input& section) { return with(section, material_settings{}); }, with,
            full};
}

void http_server::state::accept() {
    acceptor.async_accept([this](error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted) return;
        if (ec) {
            // Out of descriptors, most likely: the connections already open go on.
            accept_timer.expires_after(accept_retry);
            accept_timer.async_wait([this](error_code ec) {
                if (!ec) accept();
            });
            return;
        }
        if (connections < limits.max_connections) {
            std::make_shared<connection>(*this, std::move(socket))->start();
        }
        accept();
    });
}

http_server::http_server(const server_limits& limits, request_router router)
    : state_(std::make_unique<state>(limits, std::move(router))) {}

http_server::~http_server() = default;

std::optional<int> http_server::listen(const std::string& host, int port) {
    error_code ec;
    const asio::ip::address address = asio::ip::make_address(host, ec);
    if (ec) return std::nullopt;
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    tcp::acceptor& acceptor = state_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    // SO_REUSEADDR only (never SO_REUSEPORT): a second server must not share the port.
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return std::nullopt;
    return acceptor.local_endpoint().port();
}

void http_server::run() {
    state& s = *state_;
    s.signals.async_wait([&s](error_code, int) {
        error_code ec;
        s.acceptor.close(ec);
        s.context.stop();
    });
    s.accept();
    s.context.run();
    // Stopping: the analyses are cancelled and their threads waited for.
    std::unique_lock lock(s.work_mutex);
    for (const auto& work : s.running) work->stop(stop_reason::server_stopping);
    s.work_done.wait(lock, [&s] { return s.running.empty(); });
}

}  // namespace mphi::web
