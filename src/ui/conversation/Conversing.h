#pragma once
// The conversation overlay: the partner's portrait and details, the answer of the current step, and
// the rows the player picks from, the service rows first. It owns the input while Player::state is 32.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kelvane/render/Rect.h"
#include "Kelvane/text/TextLabel.h"
#include "Kelvane/widgets/Scroll.h"
#include "data/social/Conversation.h"
#include "ui/BaseScreen.h"
#include "ui/conversation/ConversationServices.h"

class Conversing : public BaseScreen
{
  public:
    // The fare of a sea passage, asked on the row that takes ship, and that row's label.
    static constexpr std::int64_t kSailingPrice = 100;
    static constexpr int kSailRowMessage = 640;

    explicit Conversing(Manager& manager);

    void input() override;
    void drawUI(Kelvane::Renderer& renderer) override;

    // Picks the opening step for the partner; without one the overlay closes again.
    void startConversation();
    void chooseOption(const std::shared_ptr<Conversation>& option);
    void resetView();
    // Each placeholder's first occurrence takes the partner's value; the values are escaped.
    std::string substitutePlaceholders(const std::string& text);
    void noteAcquaintance();
    void handOverFinishedOrders();

    // The partner, 0 when none.
    int partner() const;
    // Whether a row leading to the step is offered now: the step's own conditions hold for this partner,
    // player and hour, and what the step sells can be had, so no row is shown that cannot do what it says.
    bool offers(const Conversation& step);
    // The current step's option rows that are offered, in order; worked out once each time a step is shown.
    const std::vector<std::shared_ptr<Conversation>>& offeredOptions();

    std::shared_ptr<Conversation> current;
    Kelvane::TextLabel notice;
    int selectedOption = 0;
    Kelvane::Scroll scroll;
    Kelvane::Rect scrollRect;
    Kelvane::Rect optionsArea;

  private:
    // Where one frame's rows go: the row contract every service routine follows.
    struct RowFrame
    {
        Kelvane::Renderer* renderer = nullptr;
        Kelvane::Rect panel;
        Kelvane::Rect area;
        bool confirm = false;
    };
    // A row placed and drawn: its text box and whether the pointer is over it.
    struct PlacedRow
    {
        Kelvane::Rect box;
        bool hovered = false;
    };

    // Who is talking, as the steps' conditions read it.
    struct Speakers
    {
        std::string partnerDefinition;
        int partnerSex = 0;
        int playerSex = 0;
        std::string playerRace;
    };
    Speakers speakers() const;
    struct DirectionPlace
    {
        unsigned id;
        int z;
        std::string name;
    };
    struct SpecialPlace
    {
        int index;
        std::string label;
    };
    // The placed buildings of the player's region, in id order.
    std::vector<DirectionPlace> directionPlaces();
    // The undiscovered special locations around the player's region, labelled with their difficulty.
    std::vector<SpecialPlace> specialPlaces();
    bool migrationOffered();

    Kelvane::Rect drawPanel(Kelvane::Renderer& renderer);
    void drawPortrait(Kelvane::Renderer& renderer, const Kelvane::Rect& panel);
    void drawPartnerDetails(Kelvane::Renderer& renderer, const Kelvane::Rect& frame);
    void drawAnswer(Kelvane::Renderer& renderer, const Kelvane::Rect& panel);
    void drawOptions(Kelvane::Renderer& renderer, const Kelvane::Rect& panel, bool refused);
    bool migrationRefused();

    // Service rows; each returns the next free row number.
    int drawDirectionOptions(RowFrame& frame);
    int drawSpecialLocationOptions(RowFrame& frame);
    int drawTrainingOptions(RowFrame& frame);
    int drawTrainerOptions(RowFrame& frame);
    int drawHireOption(RowFrame& frame);
    int drawSailOption(RowFrame& frame);
    int drawMigrationOptions(RowFrame& frame);

    PlacedRow placeRow(RowFrame& frame, int row, Kelvane::TextLabel& label);
    void drawRow(RowFrame& frame, const PlacedRow& row, Kelvane::TextLabel& label);
    // The price after a label, in colour 4 when it cannot be paid, and the coin.
    void drawPrice(RowFrame& frame, const PlacedRow& row, std::int64_t price, bool payable);
    // A left press over the row: consumed, and true.
    bool takeClick(const PlacedRow& row);
    // The row under the pointer becomes the selected one and a click on it confirms; the selected row
    // takes the highlight. True when the selected row is confirmed.
    bool chooseRow(RowFrame& frame, const PlacedRow& placed, int row, Kelvane::TextLabel& label,
                   Kelvane::Color highlight);
    void playClick();
    // The notice becomes the message's text in the notice colour.
    void setNotice(const std::string& text);
    // The list of trainers is built when its step becomes current, not every frame.
    void refreshTrainers();

    float scale() const;
    float lineHeight = 0.0f;
    const Conversation* trainersFor = nullptr;
    std::vector<std::shared_ptr<Conversation>> offered;
    bool offeredKnown = false;
    std::map<std::string, TrainerEntry> trainers;
};
