#include "components/Relations.h"

#include <algorithm>

#include "components/SaveText.h"

// Kinds are written in ascending order so that a save does not depend on the hash map's layout.
// Kinds without entities are left out, and there is no count.
std::string Relations::serialize() const
{
    return fieldTextOf(*this);
}

void Relations::writeFields(FieldWriter& out) const
{
    std::vector<int> kinds;
    for (const auto& [kind, ids] : relations) {
        if (!ids.empty())
            kinds.push_back(kind);
    }
    std::sort(kinds.begin(), kinds.end());
    for (int kind : kinds) {
        FieldWriter ids = out.record('*').addInt(kind).record('+');
        for (int id : relations.at(kind))
            ids.addInt(id);
    }
}

void Relations::deserialize(std::string_view text)
{
    relations.clear();
    if (text.empty())
        return;
    FieldReader in("Relations", text);
    while (in.hasMore()) {
        FieldReader relation = in.readRecord("relation", '*');
        const int kind = relation.readInt("kind");
        FieldReader idPieces = relation.readRecord("ids", '+', NumberRule::Tolerant);
        std::vector<int> ids;
        while (idPieces.hasMore())
            ids.push_back(idPieces.readInt("id"));
        relations[kind] = std::move(ids);
    }
}
