#pragma once
// The program as main puts it together: the systems of every layer, the screens of the interface and
// the editors. Tests of the whole program compose it through here, so they see what a player gets.

class Game;
class SystemFactoryTable;

// Before the loading screen runs. A name of the system order left without a factory is an error in
// "errors.log".
void composeProgram(Game& game, SystemFactoryTable& systems);
