#include "support/testing/standin_service.h"

namespace tarvel::testing {

std::unique_ptr<standin::Service> start_standin(standin::ServiceOptions options) {
    auto service = std::make_unique<standin::Service>(std::move(options));
    service->start();
    return service;
}

std::unique_ptr<standin::Service> start_standin_with_key(const std::string& key) {
    standin::ServiceOptions options;
    options.api_keys = {key};
    return start_standin(std::move(options));
}

std::unique_ptr<standin::Service> start_standin_accepting_any_key() {
    standin::ServiceOptions options;
    options.accept_any_key = true;
    return start_standin(std::move(options));
}

}  // namespace tarvel::testing
