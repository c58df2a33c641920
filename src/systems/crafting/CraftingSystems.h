#pragma once
// The crafting systems under their names in the registration order.

class SystemFactoryTable;

void installCraftingSystems(SystemFactoryTable& table);
