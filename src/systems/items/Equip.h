#pragma once
// Puts items from an actor's backpack into its slots and takes them off again: "Equipping" and
// "Unequipping" actions at the front of the queue, or requests the screens and the wear rules leave in
// the equip queue and the unequip slot. One equip request per actor and frame.

#include "data/manager/System.h"

struct Actor;
struct Equipment;

class Equip : public System
{
  public:
    explicit Equip(Manager& manager) : System(manager) {}

    int update(float elapsedMs) override;

    // Whether there is equip work; an "Equipping" action at the front becomes a request.
    bool takeEquipAction(Actor& actor, Equipment& equipment);
    void equipItem(int actor, int item, Equipment& equipment);
    // Room in the backpack for what the hands hold; refuses the front request when there is none.
    bool hasRoomForHands(Equipment& equipment);
    void takeUnequipAction(Actor& actor, Equipment& equipment);
    void unequipSlot(int actor, Equipment& equipment);
    void playEquipSound(int itemType);

  private:
    // The slot the front request may use; -1 when it has none.
    int chooseSlot(int actor, int item, Equipment& equipment);
    // False when the front request was refused before anything was tried.
    bool equipStep(int actor, Actor& actorComponent, Equipment& equipment);
    void equipBothHands(int actor, int item, int slot, Equipment& equipment);
    bool equipOtherSlot(int actor, int item, int slot, Equipment& equipment);
    void equipOneHand(int actor, int item, int slot, Equipment& equipment);
    // Into the backpack, or dropped at the actor's feet when it cannot go there.
    void stowOrDrop(int item, Equipment& equipment);
    void finishRequest(Equipment& equipment);
};

// Installs the item systems under their names in the registration order.
class SystemFactoryTable;
void installItemSystems(SystemFactoryTable& table);
