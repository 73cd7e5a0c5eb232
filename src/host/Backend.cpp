/*
 * Holds the process's one back end. GetBackend builds a headless one on demand if that default was
 * allowed or a choice was made earlier; otherwise it aborts.
 */
#include "host/Backend.h"

#include "host/headless/HeadlessBackend.h"

#include <cstdio>
#include <cstdlib>

namespace host {
namespace {

std::unique_ptr<Backend>& Current() {
    static std::unique_ptr<Backend> backend;
    return backend;
}

bool headlessDefault = false;
bool chosen = false;

} // namespace

Backend& GetBackend() {
    auto& b = Current();
    if (!b) {
        if (!headlessDefault && !chosen) {
            std::fprintf(stderr, "host: the back end was asked for before one was chosen\n");
            std::abort();
        }
        b = std::make_unique<HeadlessBackend>();
    }
    return *b;
}

void SetBackend(std::unique_ptr<Backend> backend) {
    // Passing null drops the current back end but leaves `chosen` alone.
    if (backend)
        chosen = true;
    Current() = std::move(backend);
}

void AllowHeadlessDefault() {
    headlessDefault = true;
}

} // namespace host
