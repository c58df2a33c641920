#pragma once
// The tutorial's progress: which subjects wait to be read and which were read. Systems ask for a subject
// when the player first meets its situation; the tutorial screen shows it and marks it read. The texts
// come from "data/tutorial.json" beside the program, the progress from the user's values file, which
// is rewritten (atomically) after every change. Main thread only.

#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

class Tutorial
{
  public:
    // Created by the loading screen's start of services, which also loads it.
    static Tutorial& instance();

    // Reads both files; a missing or unreadable values file starts the progress afresh and writes it.
    Tutorial(std::string subjectsPath, std::string valuesPath);

    // Once; later calls do nothing.
    void load();
    // Nothing for a read or an already active subject. True when it became active.
    bool activateSubject(int subject, bool silent);
    void markRead(int subject);
    // Every subject known to the progress is read and none waits.
    void dismissAll();
    bool isRead(int subject) const;
    std::set<int> activeSubjects() const { return active; }
    std::map<int, bool> readFlags() const { return read; }
    const std::map<int, std::string>& subjectTitles() const { return titles; }
    const std::map<int, std::string>& subjectDescriptions() const { return descriptions; }
    // False, logged, when the values file could not be written; the progress in memory stays.
    bool save();

    // 0 for a key outside the subject table; the empty text for an id outside it.
    static int subjectId(const std::string& key);
    static std::string subjectKey(int id);

  private:
    void resetValues();

    std::string valuesPath;
    nlohmann::json subjects = nlohmann::json::object();
    nlohmann::json values = nlohmann::json::object();
    bool loaded = false;
    std::set<int> active;
    std::map<int, std::string> titles;
    std::map<int, std::string> descriptions;
    std::map<int, bool> read;
};
