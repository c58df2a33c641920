#pragma once
// The option lists of the entity editor's boxes, read from the registries once when the panels are
// built, so that no panel walks a registry per frame or per row. An entry without the text its list
// shows is left out and logged once; one broken mod never stops the panels. The texts are escaped
// for the boxes' mark-up. Panels keep a pointer to the lists: the cache outlives them.

#include <map>
#include <string>

class EditorOptions
{
  public:
    std::map<int, std::string> itemTypes;
    std::map<std::string, std::string> dialogues;
    std::map<std::string, std::string> abilities;
    std::map<std::string, std::string> tags;

    static EditorOptions fromRegistries();
};
