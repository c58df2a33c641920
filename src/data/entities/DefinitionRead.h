#pragma once
// Small questions asked of a definition's JSON everywhere in this folder.

#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// True when the definition's "components" array holds the text `key`; a definition without that
// array lists nothing.
bool listsComponent(const nlohmann::json& definition, std::string_view key);
// True when the definition has the top-level member `key`.
bool hasKey(const nlohmann::json& definition, std::string_view key);
// An array of ids; empty when the key is absent or null. Throws DataReadError for other values.
std::vector<std::string> optionalIdList(const nlohmann::json& object, std::string_view key);
// The definition's "name" when it is a text, else the empty text.
std::string nameOf(const nlohmann::json& definition);

// What `read` threw, kept for a plan to throw where reading the value would have; null when it read.
// Running out of memory is thrown at once.
template <class Read> std::exception_ptr failureOf(Read&& read)
{
    try {
        read();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}
