#include "sequences/components.hpp"

#include "sequences/cloud_sequence.hpp"
#include "sequences/content_reveal.hpp"
#include "sequences/rocket_sequence.hpp"

namespace sequences {

void register_components(host::TypeRegistry& registry) {
    registry.add<ActiveManager>("ActiveManager");
    registry.add<RocketTimer>("RocketTimer");
    registry.add<CloudTimer>("CloudTimer");
}

}  // namespace sequences
