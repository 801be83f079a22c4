// The operator's view of the services, on the same store as the running server: the command
// line (tessaloom-server ... config|message|events) and the operator page.
#pragma once

#include <string>
#include <vector>

namespace tsrv {
class Store;
}

namespace tsrv::http {

// True when args (after the options) name an operator command.
bool IsOperatorCommand(const std::vector<std::string>& args);
// Runs it; what it prints goes to out, problems to err. Returns the exit code (0, or 2 for usage).
int RunOperatorCommand(Store& store, const std::vector<std::string>& args, std::string& out,
                       std::string& err);

}  // namespace tsrv::http
