/*
 * Gives conversation tests a world they can predict: the shared conversation database is emptied
 * and filled with four steps, and a named partner is placed one tile from the player. A test
 * queues an action through ask, which lets the screen consume it, then drives the screen frame by
 * frame with frameWithKey. What was drawn is judged from the texts the recording renderer gathers,
 * and these pile up across frames until a test clears them. The database outlives each test, so
 * its two maps are copied before the change and written back afterwards.
 */
#pragma once
// A partner beside the HUD's player to talk with, the conversation steps of a small village, and a
// renderer that also records the rows drawn clipped to the options area.

#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>

#include "components/ActionNames.h"
#include "components/Humanoid.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "data/social/ConversationDatabase.h"
#include "ui/conversation/Conversing.h"
#include "ui/hud/HudTestSupport.h"

class ConversationRecordingRenderer : public TextRecordingRenderer
{
  public:
    // The entry is stored before the drawing call, which takes the label by non-const reference,
    // so the record holds the text as it was handed in.
    Kelvane::Rect drawTextAt(Kelvane::TextLabel& label, glm::vec2 position, const Kelvane::Rect& clip, float depth,
                             glm::vec2 pointer) override
    {
        texts.push_back({label.text, position, depth, label.color, label.alignment});
        return Renderer::drawTextAt(label, position, clip, depth, pointer);
    }
};

class ConversationTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        for (int font : {0, 1})
            conversationRenderer.loadFont(font, dejaVuPath, 14);
        conversationRenderer.initShaders();
        conversationRenderer.initSpriteBatch();
        conversationRenderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        // The copies hold shared pointers, so the steps themselves survive the clearing below and
        // TearDown can put them back.
        savedById = conversations.byId;
        savedByType = conversations.byType;
        conversations.byId.clear();
        conversations.byType.clear();
        // Each index is written directly without growing the vector, so it must already reach past
        // 640. An id added here also needs a case in text, or its label is empty.
        for (int id : {245, 246, 282, 409, 428, 444, 468, 73, 103, 486, 583, 606, 608, 640})
            messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text(id), {200, 200, 200, 255}, 0);
        partner = addCreature({11, 10, 0}, 10.0f, 10.0f);
        Name name;
        name.definitionId = "villager";
        name.name = "Mira";
        manager.addComponent(partner, name);
        Humanoid body;
        body.gender = 2;
        manager.addComponent(partner, body);
        // The entity "villager" matches the partner's definitionId, which is what lets this step
        // open a talk. Its first option, rumour, is the row Enter takes when nothing else was
        // highlighted.
        addStep("hello", ConversationType::BeginConversation, {"villager"}, "", "Hi, ::character_fullname here.",
                {"rumour", "bye"});
        addStep("rumour", ConversationType::Rumour, {}, "Any news?", "None.", {"back", "bye"});
        addStep("back", ConversationType::BackToMain, {}, "Something else.", "", {});
        addStep("bye", ConversationType::Exit, {}, "Farewell.", "", {});
    }

    void TearDown() override
    {
        conversations.byId = savedById;
        conversations.byType = savedByType;
        HudTest::TearDown();
    }

    // The braces are filled in by the screen: with Mira as partner, message 245 becomes "You now
    // know Mira."
    static std::string text(int id)
    {
        switch (id) {
        case 245: return "You now know {}.";
        case 246: return "You receive {}.";
        case 282: return "Name";
        case 409: return "children";
        case 428: return "Sex";
        case 444: return "Age";
        case 468: return "Occupation";
        case 73: return "party full";
        case 103: return "Paid {} for {}, potential {}.";
        case 486: return "Train {}";
        case 583: return "{} left";
        case 606: return "Join me";
        case 608: return "{} joins you.";
        case 640: return "Sail away";
        default: return "";
        }
    }

    // Returns the stored step so that a test can pass it straight to chooseOption without making
    // it an option of another step.
    std::shared_ptr<Conversation> addStep(const std::string& id, ConversationType type,
                                          std::vector<std::string> entities, const std::string& line,
                                          const std::string& answer, std::vector<std::string> options)
    {
        auto step = std::make_shared<Conversation>();
        step->id = id;
        step->type = static_cast<int>(type);
        step->entities = std::move(entities);
        step->text = line;
        step->answerPositive = answer;
        step->options = std::move(options);
        conversations.addConversation(step);
        return step;
    }

    Player& playerState() { return manager.getComponent<Player>(player); }

    // The player asks for a conversation (or a trade) with the entity; the screen takes it this frame.
    void ask(Conversing& screen, int target, int type = ActionType::Conversing)
    {
        manager.getComponent<Actor>(player).actionQueue.emplace_back(type, "Talk", target);
        screen.input();
    }

    // One frame with the key pressed: input, then drawing.
    void frameWithKey(Conversing& screen, std::uint32_t key)
    {
        // Input runs before drawing, so the recorded texts show the state after the key took
        // effect. Releasing the key at the end lets the next call press the same key afresh.
        input.beginFrame();
        input.pressKey(key);
        screen.input();
        screen.drawUI(conversationRenderer);
        input.releaseKey(key);
        input.beginFrame();
    }

    std::vector<std::string> drawnTexts() const
    {
        std::vector<std::string> found;
        for (const auto& drawn : conversationRenderer.texts)
            found.push_back(drawn.text);
        return found;
    }

    // Matches a part of a text, and texts of earlier frames count too. Clear the record first when
    // a test must tell one frame from another.
    bool drew(const std::string& wanted) const
    {
        for (const auto& drawn : conversationRenderer.texts)
            if (drawn.text.find(wanted) != std::string::npos)
                return true;
        return false;
    }

    ConversationDatabase& conversations = ConversationDatabase::instance();
    std::map<std::string, std::shared_ptr<Conversation>> savedById;
    std::map<int, std::vector<std::shared_ptr<Conversation>>> savedByType;
    ConversationRecordingRenderer conversationRenderer;
    int partner = 0;
};
