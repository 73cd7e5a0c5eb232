#include "host/Backend.h"

#include "host/headless/HeadlessBackend.h"

namespace host {
namespace {

std::unique_ptr<Backend>& Current() {
    static std::unique_ptr<Backend> backend;
    return backend;
}

} // namespace

// Without a choice made at start (tests, tools) the machine stays out of it.
Backend& GetBackend() {
    auto& b = Current();
    if (!b)
        b = std::make_unique<HeadlessBackend>();
    return *b;
}

void SetBackend(std::unique_ptr<Backend> backend) {
    Current() = std::move(backend);
}

} // namespace host
