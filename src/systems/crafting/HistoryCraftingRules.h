#pragma once
// Hands the item rules to the world history's crafters: the crafting record of what they make, the
// slot it is worn in and the weight of what its owner carries. Call once at start-up, beside
// installItemServices, before the history's tasks start.

void installHistoryItemRules();
