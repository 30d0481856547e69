#include "connect/workers/source_detection.h"

#include "intake/simulator_data_source.h"

namespace tarvel {

SourceDetection::SourceDetection(Factory factory) {
    thread_ = std::thread([slot = slot_, factory = std::move(factory)] {
        try {
            auto source = factory();
            if (source) {
                slot->result = std::move(source);
            } else {
                slot->result = std::string("no simulator data source was made");
            }
        } catch (const std::exception& error) {
            slot->result = std::string(error.what());
        } catch (...) {
            slot->result = std::string("unknown error while obtaining the data source");
        }
        slot->finished.store(true);
    });
}

SourceDetection::~SourceDetection() {
    if (!thread_.joinable()) {
        return;
    }
    if (slot_->finished.load()) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

bool SourceDetection::finished() const {
    return slot_->finished.load();
}

SourceDetection::Result SourceDetection::take_result() {
    if (thread_.joinable()) {
        thread_.join();
    }
    return std::move(slot_->result);
}

}  // namespace tarvel
