#include "intake/gps_data.h"

namespace tarvel {

std::string_view data_source_type_value(DataSourceType type) {
    return type == DataSourceType::FSWIDGET ? "fswidget" : "udp";
}

std::optional<DataSourceType> parse_data_source_type(std::string_view value) {
    if (value == "udp") {
        return DataSourceType::UDP;
    }
    if (value == "fswidget") {
        return DataSourceType::FSWIDGET;
    }
    return std::nullopt;
}

}  // namespace tarvel
