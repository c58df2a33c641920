#pragma once
// Paths into the per-user folder, and the start-up housekeeping of user and log folders.

#include <string>

std::string getSavesFolderPath();
std::string getUserSavePath(const std::string& name);
std::string getBackupsFolderPath();
std::string getUserBackupPath(const std::string& name);
std::string getUserSettingsPath();
std::string getKeymapPath();
std::string getTutorialValuesPath();
std::string getCemeteryPath();

void prepareUserFolders();
