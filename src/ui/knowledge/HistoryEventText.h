#pragma once
// A history event as a sentence of the knowledge book: its kind's template from the "history_events"
// texts, with "::name", "::settlement" and the other placeholders replaced by the names of those it
// concerns. The names go in escaped, so the sentence is mark-up whose only tags are the template's.
//
// Takes no lock: the caller holds, shared, the company, faction, building and manager locks (and the
// event log's, when the event is read from it), in the order of data/history/WorldLocks.h.

#include <string>

namespace Kelvane {
class Manager;
}
struct HistoryEvent;

// An event kind or a cause of death without a text gives an empty sentence (logged once per id). A
// placeholder naming a being without a Name, or a subject without a Persona, reads as message 100.
std::string historyEventText(const HistoryEvent& event, const Kelvane::Manager& manager);
