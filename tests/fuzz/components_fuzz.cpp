// Fuzzes the component save-text readers. The first byte picks the component type, the rest is the
// text. A reader may refuse a text with an exception; it must never crash or read out of bounds.
// A text it accepts must write a text that reads again, and repeated saves must settle.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "components/AbilityUser.h"
#include "components/Achievements.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Bounty.h"
#include "components/Builder.h"
#include "components/Controlled.h"
#include "components/Crafter.h"
#include "components/Effects.h"
#include "components/ExperienceGainer.h"
#include "components/Fighter.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Relations.h"
#include "components/Sight.h"
#include "components/Skills.h"
#include "components/Stamina.h"
#include "components/Statistics.h"
#include "components/Summon.h"
#include "components/Temporary.h"

namespace {

using Factory = std::unique_ptr<Component> (*)();

template <typename T> std::unique_ptr<Component> make()
{
    return std::make_unique<T>();
}

constexpr Factory factories[] = {
    make<Achievements>,
    make<Actor>,
    make<ArtificialIntelligence>,
    make<Bounty>,
    make<Builder>,
    make<Controlled>,
    make<Crafter>,
    make<ExperienceGainer>,
    make<Fighter>,
    make<Health>,
    make<Humanoid>,
    make<Member>,
    make<Moveable>,
    make<Name>,
    make<Ownership>,
    make<Party>,
    make<Persona>,
    make<Player>,
    make<Relations>,
    make<Sight>,
    make<Skills>,
    make<Stamina>,
    make<Statistics>,
    make<Summon>,
    make<Temporary>,
    // Added after the first group and kept last, so that the seeds of the types above keep their byte.
    make<AbilityUser>,
    make<Effects>,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Factory make = factories[data[0] % std::size(factories)];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::unique_ptr<Component> component = make();
    try {
        component->deserialize(text);
    } catch (const std::exception&) {
        return 0;
    }
    // Outside the try: a writer whose text its own reader refuses is a finding. Values the writers
    // round (health above its maximum, say) settle within two saves; after that the text holds.
    std::string written = component->serialize();
    for (int save = 0; save < 2; ++save) {
        std::unique_ptr<Component> again = make();
        again->deserialize(written);
        const std::string rewritten = again->serialize();
        if (save == 1 && rewritten != written)
            __builtin_trap();
        written = rewritten;
    }
    return 0;
}
