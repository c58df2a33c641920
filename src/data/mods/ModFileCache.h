#pragma once
// The documents of mod files read before, each beside the text it was parsed from. The editors reload
// every mod after each save, and parsing the text is most of a load; a file read again with the same
// text is copied from its kept document instead. Nothing is kept of a file that failed or lost values
// to the nesting bound: such a file is always read afresh, so what it logs never changes.

#include <string>

#include <nlohmann/json.hpp>

// Reads `name` below the mod folder `folder` into `document` exactly as Kelvane::readOutsideJson does
// (the same document, the same lines logged, the same result). A file is parsed the first two times
// its text is met; its document is kept from the second, as a file read once is mostly never read again.
bool readKeptModDocument(nlohmann::json& document, const std::string& folder, const std::string& name);

// Drops every kept document.
void forgetKeptModDocuments();
