#include "tools/standin/recorded_request.h"

#include <chrono>

#include "support/config_utils.h"
#include "support/text.h"

namespace tarvel::standin {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
                   hex_value(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> decode_query(const std::string& raw_query) {
    std::vector<std::pair<std::string, std::string>> params;
    std::size_t start = 0;
    while (start <= raw_query.size()) {
        std::size_t end = raw_query.find('&', start);
        if (end == std::string::npos) {
            end = raw_query.size();
        }
        std::string_view item(raw_query.data() + start, end - start);
        if (!item.empty()) {
            auto equals = item.find('=');
            if (equals == std::string_view::npos) {
                params.emplace_back(percent_decode(item), "");
            } else {
                params.emplace_back(percent_decode(item.substr(0, equals)),
                                    percent_decode(item.substr(equals + 1)));
            }
        }
        start = end + 1;
    }
    return params;
}

bool RecordedRequest::carries_api_key(const std::string& key) const {
    return has_api_key && md5_hex(key) == api_key_md5;
}

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    auto it = headers.find(to_lower(name));
    if (it == headers.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<std::string> RecordedRequest::query_value(const std::string& name) const {
    for (const auto& [key, value] : query) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::uint64_t RequestLog::add(RecordedRequest request) {
    std::lock_guard lock(mutex_);
    request.sequence = next_sequence_++;
    std::uint64_t sequence = request.sequence;
    requests_.push_back(std::move(request));
    ++received_;
    if (limit_ != 0 && requests_.size() > limit_) {
        requests_.pop_front();
    }
    changed_.notify_all();
    return sequence;
}

void RequestLog::set_status(std::uint64_t sequence, int status) {
    std::lock_guard lock(mutex_);
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
        if (it->sequence == sequence) {
            it->status = status;
            break;
        }
    }
    changed_.notify_all();
}

std::vector<RecordedRequest> RequestLog::all() const {
    std::lock_guard lock(mutex_);
    return {requests_.begin(), requests_.end()};
}

std::vector<RecordedRequest> RequestLog::to_path(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> matching;
    for (const auto& request : requests_) {
        if (request.path == path) {
            matching.push_back(request);
        }
    }
    return matching;
}

bool RequestLog::wait_for(std::size_t count, double timeout_s) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(timeout_s),
                             [&] { return received_ >= count; });
}

void RequestLog::clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    received_ = 0;
    changed_.notify_all();
}

}  // namespace tarvel::standin
