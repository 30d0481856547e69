#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace tarvel {

// A JSON value as console lines quote it: a string as its bare text, anything else as compact
// JSON. Text that is not valid UTF-8 is written with replacement characters instead of
// throwing.
std::string json_text(const nlohmann::json& value);

// `value` as JSON (strings in quotes), compact unless an `indent` is given; invalid UTF-8 is
// replaced instead of throwing.
std::string json_dump(const nlohmann::json& value, int indent = -1);
// The same with the keys in the order they were set.
std::string json_dump_ordered(const nlohmann::ordered_json& value, int indent = -1);

}  // namespace tarvel
