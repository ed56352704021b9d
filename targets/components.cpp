#include "targets/components.hpp"

namespace targets {

void register_components(host::TypeRegistry& /*registry*/) {}

}  // namespace targets
