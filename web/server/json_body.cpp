#include "server/json_body.hpp"

#include <utility>
#include <vector>

namespace mphi::web {
namespace {

using nlohmann::json;

// The text a refusal quotes from the body.
constexpr std::size_t max_quoted_token_bytes = 40;

std::string cut_at_character(std::string text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text + "…";
}

// nlohmann's SAX events built into a value, one level of the stack per open container.
class bounded_builder {
public:
    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(json::number_integer_t value) { return add(value); }
    bool number_unsigned(json::number_unsigned_t value) { return add(value); }
    bool number_float(json::number_float_t value, const json::string_t&) { return add(value); }
    bool string(json::string_t& value) { return add(std::move(value)); }
    bool binary(json::binary_t& value) { return add(json::binary(std::move(value))); }
    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t& name) {
        if (open_.back()->contains(name)) {
            result_.field = name;
            result_.message = name + ": given more than once";
            return false;
        }
        key_ = std::move(name);
        return true;
    }

    bool parse_error(std::size_t position, const std::string& last_token,
                     const json::exception& e) {
        // A syntax error, or a number beyond a double (out_of_range 406), said in words of
        // the body rather than in the parser's own text, quoting the text it stopped at.
        std::string quoted(1, '"');
        quoted.append(cut_at_character(last_token, max_quoted_token_bytes)).push_back('"');
        result_.message = e.id == 406
                              ? "the body cannot be read as JSON: the number " + quoted +
                                    " is beyond the range of a double"
                              : "the body cannot be read as JSON: a syntax error at byte " +
                                    std::to_string(position) + ", at " + quoted;
        return false;
    }

    json_parse finish(bool parsed) {
        if (parsed) result_.value = std::move(root_);
        return std::move(result_);
    }

private:
    json* add(json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        json& slot = parent[key_];
        slot = std::move(value);
        return &slot;
    }

    bool open(json container) {
        if (open_.size() == max_json_depth) {
            result_.message = "the body nests deeper than " + std::to_string(max_json_depth) + " levels";
            return false;
        }
        // The parent's storage only grows while this child is open, so the pointer stays.
        open_.push_back(add(std::move(container)));
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    json root_;
    std::vector<json*> open_;
    json::string_t key_;
    json_parse result_;
};

}  // namespace

json_parse parse_json_body(std::string_view body) {
    bounded_builder builder;
    const bool parsed = json::sax_parse(body, &builder);
    return builder.finish(parsed);
}

std::string excerpt(const json& value) {
    return cut_at_character(value.dump(-1, ' ', false, json::error_handler_t::replace), max_excerpt_bytes);
}

}  // namespace mphi::web
