// Linked into every test binary: what the tests rely on from the machine is pinned here, so a
// run does not depend on the machine it happens to run on. A test may still set its own value.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kPinned = [] {
    // The network is up unless a test says otherwise (the no-connection notice would cover
    // every game on a machine with only loopback).
    setenv("TESSALOOM_NETWORK", "online", 0);
    return true;
}();

}  // namespace
