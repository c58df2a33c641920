/*
 * Saves the tags as a count followed by one text field for each, in their order and with
 * duplicates kept.
 */
#include "components/Tags.h"

#include "components/SaveText.h"

std::string Tags::serialize() const
{
    FieldWriter out;
    out.addCount(tags.size());
    for (const std::string& tag : tags)
        out.addText(tag);
    return out.str();
}

void Tags::deserialize(std::string_view text)
{
    FieldReader in("Tags", text);
    const std::size_t count = in.readCount("tagCount", CountRule::Standard);
    // Collected apart, so tags is replaced only after the last one is read.
    std::vector<std::string> read;
    read.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        read.push_back(in.readText("tag"));
    tags = std::move(read);
}
