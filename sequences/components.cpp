/*
 * Registers the component types of the sequences with the host's type registry, each under a
 * string equal to its class name.
 */
#include "sequences/components.hpp"

#include "sequences/cloud_sequence.hpp"
#include "sequences/content_reveal.hpp"
#include "sequences/line_text_reveal.hpp"
#include "sequences/rocket_sequence.hpp"
#include "sequences/timed_toggles.hpp"
#include "sequences/timeline.hpp"
#include "sequences/typewriter.hpp"

namespace sequences {

void register_components(host::TypeRegistry& registry) {
    // The string is written out separately from the type, so renaming a class leaves its
    // registered name as it was until the literal is changed too.
    registry.add<ActiveManager>("ActiveManager");
    registry.add<RocketTimer>("RocketTimer");
    registry.add<CloudTimer>("CloudTimer");
    registry.add<TextManager>("TextManager");
    registry.add<TypeText>("TypeText");
    registry.add<RefreshMove>("RefreshMove");
    registry.add<OnOff>("OnOff");
    registry.add<PahPahPah>("PahPahPah");
    registry.add<OnDestroyMe>("OnDestroyMe");
    registry.add<DestroyTime>("DestroyTime");
    registry.add<RawCircle>("RawCircle");
    registry.add<Visiblees>("Visiblees");
    registry.add<Timeline>("Timeline");
}

}  // namespace sequences
