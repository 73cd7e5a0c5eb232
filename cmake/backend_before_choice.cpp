// A program with a global object that asks for the back end in its constructor, before main chooses
// one. Run by the test host.AskingForTheBackEndBeforeItIsChosenStopsTheProgram: it must stop with a
// message instead of running on a back end nobody chose.
#include "host/Backend.h"

namespace {

struct AsksTooEarly {
    AsksTooEarly() { host::GetBackend(); }
} asksTooEarly;

} // namespace

int main() {
    return 0;
}
