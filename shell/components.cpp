#include "shell/components.hpp"

namespace shell {

void register_components(host::TypeRegistry& /*registry*/) {}

}  // namespace shell
