#pragma once

#include <memory>
#include <string>

#include "tools/standin/service.h"

namespace tarvel::testing {

// The stand-in service, started with `options`: by default on 127.0.0.1 at a port the system
// picks (the service refuses any address that is not loopback).
std::unique_ptr<standin::Service> start_standin(standin::ServiceOptions options = {});

// The same, knowing exactly the one API key `key`.
std::unique_ptr<standin::Service> start_standin_with_key(const std::string& key);

// The same, taking every key that is not blank.
std::unique_ptr<standin::Service> start_standin_accepting_any_key();

}  // namespace tarvel::testing
