"""What each cell of the sheets that mod data indexes shows.

The order of every list is the tile index, so appending keeps existing indexes stable: never reorder or
remove an entry, only add at the end (or replace a spare). docs/art.md is written from these lists.
"""

# Glyph sheet: cells 0-255 are our code page (tile index = character code, the classic PC layout), except
# cell 176, which holds the player figure. Cells from 256 on are pictures drawn for the map.
GLYPH_PLAYER = 176

# name, how it is drawn (see glyphs.py)
GLYPH_PICTURES = [
    ("grass tuft", "grass"), ("tall grass", "tallgrass"), ("flowers", "flowers"), ("bush", "bush"),
    ("broadleaf tree", "tree"), ("pine tree", "pine"), ("palm tree", "palm"), ("dead tree", "deadtree"),
    ("cactus", "cactus"), ("reeds", "reeds"), ("mushroom", "mushroom"), ("small rock", "rock"),
    ("boulder", "boulder"), ("ore vein", "orevein"), ("crystal", "crystal"), ("hill", "hill"),
    ("mountain", "mountain"), ("shallow water", "ripple"), ("deep water", "waves"), ("ice", "ice"),
    ("snow drift", "snowdrift"), ("sand", "sand"), ("mud", "mud"), ("lava", "lava"),
    ("stone floor", "stonefloor"), ("wooden floor", "woodfloor"), ("dirt path", "dirt"), ("cobblestones", "cobbles"),
    ("stone wall", "stonewall"), ("wooden wall", "woodwall"), ("brick wall", "brickwall"), ("cave wall", "cavewall"),
    ("closed door", "doorclosed"), ("open door", "dooropen"), ("window", "window"), ("stairs down", "stairsdown"),
    ("stairs up", "stairsup"), ("ladder", "ladder"), ("fence", "fence"), ("gate", "gate"),
    ("bridge", "bridge"), ("well", "well"), ("campfire", "campfire"), ("torch", "torch"),
    ("lantern", "lantern"), ("bed", "bed"), ("table", "table"), ("chair", "chair"),
    ("closed chest", "chest"), ("open chest", "chestopen"), ("barrel", "barrel"), ("crate", "crate"),
    ("shelf", "shelf"), ("anvil", "anvil"), ("forge", "forge"), ("workbench", "workbench"),
    ("loom", "loom"), ("altar", "altar"), ("statue", "statue"), ("grave", "grave"),
    ("sign post", "signpost"), ("tent", "tent"), ("cauldron", "cauldron"), ("sack", "sack"),
    ("bones", "bones"), ("blood pool", "bloodpool"), ("trap", "trap"), ("lever", "lever"),
    ("bookshelf", "bookshelf"), ("fishing spot", "fishspot"), ("berry bush", "berrybush"), ("wheat field", "wheat"),
    ("tilled soil", "tilled"), ("stump", "stump"), ("fallen log", "fallenlog"), ("web", "web"),
    ("skull", "skull"), ("corpse", "corpse"), ("portal", "portal"), ("pillar", "pillar"),
]

# Items: name, painter, colours (see icons.py). Cell 73 is the picture of an item without one.
ITEMS = [
    # 0-15 weapons
    ("sword", "sword", "steel"), ("long sword", "longsword", "steel"), ("dagger", "dagger", "steel"),
    ("axe", "axe", "steel"), ("battle axe", "battleaxe", "steel"), ("mace", "mace", "steel"),
    ("war hammer", "warhammer", "steel"), ("spear", "spear", "steel"), ("bow", "bow", "wood"),
    ("long bow", "longbow", "wood"), ("crossbow", "crossbow", "wood"), ("throwing knife", "throwknife", "steel"),
    ("staff", "staff", "wood"), ("club", "club", "wood"), ("scythe", "scythe", "steel"), ("claws", "claws", "bone"),
    # 16-31 armour and clothing
    ("iron helmet", "helmet", "steel"), ("leather cap", "cap", "leather"), ("hood", "hood", "cloth"),
    ("amulet", "amulet", "gold"), ("breastplate", "breastplate", "steel"), ("leather armour", "jerkin", "leather"),
    ("tunic", "tunic", "cloth"), ("robe", "robe", "purple"), ("belt", "belt", "leather"),
    ("greaves", "greaves", "steel"), ("trousers", "trousers", "cloth"), ("boots", "boots", "leather"),
    ("cape", "cape", "red"), ("gloves", "gloves", "leather"), ("ring", "ring", "gold"), ("gem ring", "gemring", "gold"),
    # 32-47 shields, ammunition, containers, written things
    ("round shield", "roundshield", "wood"), ("kite shield", "kiteshield", "steel"), ("arrows", "arrows", "wood"),
    ("bolts", "bolts", "steel"), ("bag", "bag", "cloth"), ("backpack", "backpack", "leather"),
    ("coin purse", "purse", "leather"), ("coin", "coin", "gold"), ("key", "key", "gold"), ("torch", "torch", "wood"),
    ("lantern", "lantern", "steel"), ("book", "book", "red"), ("scroll", "scroll", "paper"),
    ("recipe", "recipe", "paper"), ("map", "map", "paper"), ("letter", "letter", "paper"),
    # 48-63 tools
    ("pickaxe", "pickaxe", "steel"), ("wood axe", "woodaxe", "steel"), ("hammer", "hammer", "steel"),
    ("saw", "saw", "steel"), ("tongs", "tongs", "steel"), ("needle and thread", "needle", "steel"),
    ("fishing rod", "fishingrod", "wood"), ("shovel", "shovel", "steel"), ("sickle", "sickle", "steel"),
    ("knife", "knife", "steel"), ("bucket", "bucket", "wood"), ("rope", "rope", "rope"), ("chisel", "chisel", "steel"),
    ("mortar and pestle", "mortar", "stone"), ("fishing net", "net", "rope"), ("lockpick", "lockpick", "steel"),
    # 64-79 materials (73 is the unknown item)
    ("log", "log", "wood"), ("plank", "plank", "wood"), ("stone", "stone", "stone"), ("iron ore", "ore", "iron"),
    ("copper ore", "ore", "copper"), ("gold ore", "ore", "gold"), ("iron ingot", "ingot", "iron"),
    ("copper ingot", "ingot", "copper"), ("gold ingot", "ingot", "gold"), ("unknown item", "unknown", "paper"),
    ("coal", "coal", "coal"), ("leather", "leather", "leather"), ("fur", "fur", "fur"), ("cloth", "clothroll", "cloth"),
    ("thread", "spool", "cloth"), ("wool", "wool", "wool"),
    # 80-95 more materials
    ("bone", "bone", "bone"), ("skull", "skull", "bone"), ("feather", "feather", "feather"),
    ("ruby", "gem", "ruby"), ("sapphire", "gem", "sapphire"), ("emerald", "gem", "emerald"),
    ("crystal", "crystal", "crystal"), ("clay", "clay", "clay"), ("sand", "sandpile", "sand"), ("glass", "glass", "glass"),
    ("silver ingot", "ingot", "silver"), ("salt", "salt", "salt"), ("resin", "resin", "resin"),
    ("bowstring", "bowstring", "rope"), ("nails", "nails", "iron"), ("corpse", "corpse", "cloth"),
    # 96-111 food
    ("bread", "bread", "bread"), ("apple", "apple", "red"), ("berries", "berries", "berry"),
    ("mushroom", "mushroom", "mushroom"), ("raw meat", "meat", "raw"), ("cooked meat", "meat", "cooked"),
    ("raw fish", "fish", "raw"), ("cooked fish", "fish", "cooked"), ("cheese", "cheese", "cheese"),
    ("egg", "egg", "egg"), ("wheat", "wheat", "wheat"), ("flour", "floursack", "cloth"), ("carrot", "carrot", "carrot"),
    ("herb", "herb", "herb"), ("flower", "flower", "flower"), ("seeds", "seeds", "seed"),
    # 112-127 drinks and potions
    ("water flask", "flask", "water"), ("empty bottle", "bottle", "glass"), ("red potion", "potion", "red"),
    ("blue potion", "potion", "blue"), ("green potion", "potion", "green"), ("yellow potion", "potion", "yellow"),
    ("purple potion", "potion", "purple"), ("wine", "winebottle", "wine"), ("beer", "mug", "beer"),
    ("milk", "jug", "milk"), ("honey", "honeypot", "honey"), ("soup", "bowl", "soup"), ("pie", "pie", "bread"),
    ("waterskin", "waterskin", "leather"), ("vial of blood", "vial", "blood"), ("stew pot", "pot", "iron"),
]

# Symbol icons: name, symbol, colour theme (see paint.THEMES).
ABILITIES = [
    # 0-15 weapon skills
    ("slash", "\u2694", "steel"), ("thrust", "\u2191", "steel"), ("bash", "\u2692", "steel"), ("cleave", "\u2726", "steel"),
    ("whirlwind", "\u21bb", "steel"), ("charge", "\u21d2", "steel"), ("shield bash", "@shield", "steel"),
    ("parry", "\u2720", "steel"), ("dodge", "\u21b7", "wind"), ("sprint", "\u00bb", "wind"), ("kick", "\u2736", "steel"),
    ("stunning blow", "\u2735", "gold"), ("bleeding cut", "\u2767", "blood"), ("war cry", "\u266b", "blood"),
    ("berserk", "\u2620", "blood"), ("taunt", "!", "gold"),
    # 16-23 ranged
    ("aimed shot", "\u27b6", "wood"), ("multishot", "\u21f6", "wood"), ("piercing arrow", "\u27b5", "wood"),
    ("fire arrow", "\u27b3", "fire"), ("poison arrow", "\u27b3", "poison"), ("throw knife", "\u2020", "steel"),
    ("volley", "\u21c8", "wood"), ("set trap", "\u2302", "wood"),
    # 24-31 fire
    ("fire bolt", "\u2604", "fire"), ("fireball", "\u25c9", "fire"), ("flame wave", "\u2248", "fire"),
    ("burn", "\u2668", "fire"), ("ignite", "\u2739", "fire"), ("fire shield", "@shield", "fire"), ("meteor", "\u2604", "ember"),
    ("heat", "\u2600", "fire"),
    # 32-39 frost
    ("frost bolt", "\u2744", "frost"), ("ice shard", "\u2666", "frost"), ("freeze", "\u2746", "frost"),
    ("blizzard", "\u2745", "frost"), ("ice armour", "@shield", "frost"), ("frost nova", "\u2749", "frost"),
    ("chill", "\u2603", "frost"), ("ice wall", "\u2593", "frost"),
    # 40-47 storm
    ("lightning bolt", "\u26a1", "storm"), ("chain lightning", "\u21af", "storm"), ("static", "\u2248", "storm"),
    ("thunder", "\u2601", "storm"), ("shock", "\u2607", "storm"), ("storm", "\u2608", "storm"), ("spark", "\u2727", "storm"),
    ("charged", "\u269b", "storm"),
    # 48-59 death, poison and acid
    ("drain life", "\u2665", "death"), ("death bolt", "\u2620", "death"), ("curse", "\u2625", "death"),
    ("raise dead", "\u26b0", "death"), ("fear", "\u2639", "death"), ("poison dart", "\u2020", "poison"),
    ("poison cloud", "\u2601", "poison"), ("venom", "\u2623", "poison"), ("acid splash", "\u2622", "acid"),
    ("acid rain", "\u2614", "acid"), ("corrode", "\u2297", "acid"), ("wither", "\u2698", "death"),
    # 60-71 holy and healing
    ("heal", "\u271a", "holy"), ("mend wounds", "\u2695", "holy"), ("regenerate", "\u267b", "nature"),
    ("bless", "\u2727", "holy"), ("holy light", "\u2600", "holy"), ("smite", "\u271d", "holy"), ("purify", "\u2740", "holy"),
    ("protection", "@shield", "holy"), ("cure poison", "\u2695", "nature"), ("revive", "\u2625", "holy"),
    ("sanctuary", "\u2302", "holy"), ("divine shield", "\u2756", "holy"),
    # 72-87 utility
    ("teleport", "\u229a", "arcane"), ("blink", "\u21e2", "arcane"), ("stealth", "\u25d0", "shadow"),
    ("sense", "\u25ce", "arcane"), ("light", "\u2600", "gold"), ("summon", "\u2726", "arcane"), ("summon beast", "\u265e", "nature"),
    ("tame", "\u2665", "nature"), ("cage", "\u25a6", "steel"), ("call weather", "\u2602", "storm"), ("haste", "\u21c9", "wind"),
    ("slow", "\u25d4", "frost"), ("sleep", "\u263e", "shadow"), ("silence", "\u2715", "shadow"), ("mark target", "\u2295", "gold"),
    ("meditate", "\u262f", "arcane"),
    # 88-95 spares (plain runes)
    ("rune of might", "\u03a8", "steel"), ("rune of fire", "\u0394", "fire"), ("rune of frost", "\u0416", "frost"),
    ("rune of storm", "\u03de", "storm"), ("rune of death", "\u03a9", "death"), ("rune of life", "\u03a6", "holy"),
    ("rune of nature", "\u0470", "nature"), ("rune of secrets", "\u039e", "arcane"),
]

SKILLS = [
    ("swords", "\u2694", "steel"), ("axes", "\u2692", "steel"), ("maces", "\u2736", "steel"), ("daggers", "\u2020", "steel"),
    ("spears", "\u2191", "steel"), ("archery", "\u27b6", "wood"), ("crossbows", "\u27b5", "wood"), ("throwing", "\u27b3", "wind"),
    ("unarmed", "\u261d", "blood"), ("shields", "@shield", "steel"), ("heavy armour", "\u265c", "steel"),
    ("light armour", "\u2659", "wood"), ("dodging", "\u21b7", "wind"), ("athletics", "\u00bb", "wind"),
    ("stealth", "\u25d0", "shadow"), ("thievery", "\u26b7", "shadow"),
    ("fire magic", "\u2668", "fire"), ("frost magic", "\u2744", "frost"), ("storm magic", "\u26a1", "storm"),
    ("death magic", "\u2620", "death"), ("nature magic", "\u2618", "nature"), ("holy magic", "\u271d", "holy"),
    ("healing", "\u271a", "holy"), ("summoning", "\u2726", "arcane"),
    ("smithing", "\u2692", "ember"), ("tailoring", "\u2702", "cloth"), ("carpentry", "\u2692", "wood"),
    ("cooking", "\u2668", "ember"), ("alchemy", "\u2697", "arcane"), ("mining", "\u2692", "stone"),
    ("woodcutting", "\u2663", "wood"), ("fishing", "\u2693", "frost"),
    ("farming", "\u2698", "nature"), ("hunting", "\u27b6", "nature"), ("taming", "\u265e", "nature"),
    ("trading", "\u2696", "gold"), ("leadership", "\u265a", "gold"), ("survival", "\u2600", "ember"),
    ("travel", "\u2638", "wind"), ("sailing", "\u2693", "wind"), ("climbing", "\u21e7", "stone"),
    ("crafting", "\u2699", "stone"), ("lore", "\u2638", "arcane"), ("tracking", "\u2042", "nature"),
    ("building", "\u2302", "stone"), ("persuasion", "\u2709", "gold"), ("first aid", "\u2695", "holy"),
    ("herbalism", "\u2740", "nature"),
]

PASSIVES = [
    ("infravision", "\u25c9", "ember"), ("sneaking", "\u25d0", "shadow"), ("keen sight", "\u25ce", "gold"),
    ("regeneration", "\u267b", "nature"), ("precision", "\u2295", "steel"), ("swiftness", "\u00bb", "wind"),
    ("one-handed mastery", "\u2020", "steel"), ("two-handed mastery", "\u2694", "steel"), ("brutality", "\u2736", "blood"),
    ("quick learner", "\u2605", "gold"), ("iron stomach", "\u2668", "ember"), ("strong back", "\u2696", "stone"),
    ("all-seeing", "\u2609", "holy"), ("parry master", "\u2720", "steel"), ("block master", "@shield", "steel"),
    ("thorns", "\u2698", "nature"), ("companion", "\u2665", "nature"), ("night eyes", "\u263e", "shadow"),
    ("scavenger", "\u26b2", "stone"), ("bargainer", "\u2696", "gold"), ("cartographer", "\u2638", "wind"),
    ("forager", "\u2618", "nature"), ("sea legs", "\u2693", "frost"), ("thick skin", "\u25a3", "stone"),
    ("fire resistance", "\u2668", "fire"), ("frost resistance", "\u2744", "frost"), ("storm resistance", "\u26a1", "storm"),
    ("death resistance", "\u2620", "death"), ("poison resistance", "\u2623", "poison"), ("acid resistance", "\u2622", "acid"),
    ("holy resistance", "\u271d", "holy"), ("endurance", "\u2764", "blood"),
    ("analyse weakness", "\u2299", "arcane"), ("hidden identity", "\u25cc", "shadow"), ("famine", "\u2205", "ember"),
    ("dual wielding", "\u2694", "blood"), ("marksman", "\u27b6", "wood"), ("counter", "\u21ba", "steel"),
    ("vampirism", "\u2665", "death"), ("blessed", "\u2727", "holy"),
]

AMPLIFIERS = [
    ("more power", "\u2191", "blood"), ("longer range", "\u2194", "wind"), ("wider area", "\u25ce", "arcane"),
    ("longer duration", "\u25d4", "gold"), ("faster cast", "\u21c9", "wind"), ("shorter cooldown", "\u21bb", "frost"),
    ("less stamina", "\u2193", "nature"), ("blood price", "\u2665", "death"),
    ("physical edge", "\u2694", "steel"), ("fire edge", "\u2668", "fire"), ("frost edge", "\u2744", "frost"),
    ("storm edge", "\u26a1", "storm"), ("death edge", "\u2620", "death"), ("poison edge", "\u2623", "poison"),
    ("acid edge", "\u2622", "acid"), ("holy edge", "\u271d", "holy"),
    ("physical ward", "@shield", "steel"), ("fire ward", "@shield", "fire"), ("frost ward", "@shield", "frost"),
    ("storm ward", "@shield", "storm"), ("death ward", "@shield", "death"), ("poison ward", "@shield", "poison"),
    ("acid ward", "@shield", "acid"), ("holy ward", "@shield", "holy"),
    ("melee reach", "\u21a6", "steel"), ("echo", "\u2261", "arcane"), ("focus", "\u2295", "gold"),
    ("stacking", "\u2630", "arcane"), ("spread", "\u2735", "ember"), ("siphon", "\u21af", "death"),
    ("resonance", "\u266b", "holy"), ("wild surge", "\u2604", "ember"),
]

STACKERS = [
    ("bleeding", "\u2767", "blood"), ("burning", "\u2668", "fire"), ("frozen", "\u2744", "frost"), ("shocked", "\u26a1", "storm"),
    ("poisoned", "\u2623", "poison"), ("corroded", "\u2622", "acid"), ("cursed", "\u2625", "death"), ("blessed", "\u2727", "holy"),
    ("stunned", "\u2735", "gold"), ("slowed", "\u25d4", "frost"), ("hasted", "\u21c9", "wind"), ("weakened", "\u2193", "death"),
    ("strengthened", "\u2191", "blood"), ("shielded", "@shield", "steel"), ("regenerating", "\u267b", "nature"),
    ("frightened", "\u2639", "shadow"), ("asleep", "\u263e", "shadow"), ("rooted", "\u2698", "nature"),
    ("marked", "\u2295", "gold"), ("hidden", "\u25d0", "shadow"), ("enraged", "\u2620", "blood"), ("focused", "\u25ce", "arcane"),
    ("exhausted", "\u2205", "stone"), ("well fed", "\u2668", "ember"), ("hungry", "\u2300", "ember"), ("thirsty", "\u2614", "frost"),
    ("drunk", "\u266a", "arcane"), ("wet", "\u2602", "frost"), ("cold", "\u2603", "frost"), ("hot", "\u2600", "fire"),
    ("inspired", "\u266b", "holy"), ("vulnerable", "\u2715", "blood"),
]

# Tile sheet "actions": the cells the game itself draws, then pictures for production actions.
ACTIONS = {
    0: ("chop wood", "\u2663", "wood"), 1: ("mine", "\u2692", "stone"), 2: ("open", "\u25e7", "wood"),
    3: ("fish", "\u2693", "frost"), 4: ("harvest", "\u2698", "nature"), 5: ("plant", "\u2618", "nature"),
    6: ("cook", "\u2668", "ember"), 7: ("smith", "\u2692", "ember"), 8: ("sew", "\u2702", "cloth"),
    9: ("fill", "\u2615", "frost"), 10: ("milk", "\u25bf", "wool"), 11: ("skin", "\u2766", "blood"),
    12: ("enter", "\u21e5", "stone"), 13: ("dig", "\u2193", "stone"), 14: ("melee attack", "\u2694", "blood"),
    15: ("rest until healed", "\u271a", "holy"), 16: ("brew", "\u2697", "arcane"), 17: ("repair", "\u2692", "steel"),
    18: ("rest", "\u2668", "ember"), 19: ("tutorial", "?", "gold"), 20: ("build", "\u2302", "stone"),
    21: ("world map", "\u2638", "wind"), 22: ("light fire", "\u2739", "fire"), 23: ("read", "\u2709", "paper"),
    24: ("drag", "\u21e0", "stone"), 25: ("skills", "\u2605", "gold"), 26: ("sleep", "\u263e", "shadow"),
    27: ("craft", "\u2699", "stone"), 28: ("clean", "\u2740", "frost"), 29: ("pick up", "\u21e7", "wood"),
    30: ("drink from map", "\u2248", "frost"), 31: ("gather herbs", "\u2740", "nature"), 32: ("shear", "\u2702", "wool"),
    33: ("carve", "\u2020", "wood"), 34: ("shoot", "\u27b6", "wood"), 35: ("tan hides", "\u2766", "leather"),
    36: ("equipment", "@shield", "steel"), 37: ("act", "\u2022", "stone"), 38: ("pray", "\u271d", "holy"),
    39: ("smelt", "\u2668", "fire"), 40: ("weave", "\u25a6", "cloth"), 41: ("saw planks", "\u2261", "wood"),
    42: ("grind", "\u2699", "wheat"), 43: ("bake", "\u25d2", "ember"), 44: ("butcher", "\u2766", "blood"),
    45: ("water plants", "\u2614", "nature"), 46: ("quarry", "\u25a3", "stone"), 47: ("forage", "\u2663", "nature"),
    48: ("sleep till morning", "\u2600", "gold"), 49: ("sleep till evening", "\u263e", "shadow"),
    50: ("study", "\u2638", "arcane"), 51: ("converse", "\u2709", "gold"), 52: ("trade", "\u2696", "gold"),
    53: ("move", "\u21e8", "wind"), 54: ("wait", "\u25d4", "stone"), 55: ("climb", "\u21e7", "stone"),
    56: ("jump down", "\u21e9", "stone"), 57: ("hunt", "\u27b6", "nature"), 58: ("train", "\u2694", "steel"),
    59: ("rotate", "\u21bb", "stone"), 60: ("stash", "\u25a4", "wood"), 61: ("tend animals", "\u265e", "nature"),
    62: ("leave region", "\u2197", "wind"), 63: ("throw", "\u27b3", "wind"), 64: ("mix", "\u21ba", "arcane"),
    65: ("pass wall", "\u2591", "shadow"), 66: ("pickpocket", "\u26b7", "shadow"), 67: ("rob", "\u2620", "shadow"),
    68: ("extinguish", "\u2614", "frost"), 69: ("pour", "\u2615", "frost"), 70: ("distil", "\u2697", "ember"),
    71: ("prune", "\u2702", "nature"), 72: ("carve stone", "\u25a3", "stone"), 73: ("jewel craft", "\u2666", "gold"),
    74: ("track", "\u2042", "nature"), 75: ("tame", "\u2665", "nature"), 76: ("write", "\u270e", "paper"),
    77: ("salvage", "\u2692", "stone"), 78: ("level up", "\u21d1", "gold"), 79: ("level down", "\u21d3", "gold"),
    80: ("eat", "\u2668", "ember"), 81: ("drink", "\u2615", "frost"), 82: ("pet", "\u2665", "gold"),
    83: ("fell tree", "\u2663", "wood"), 84: ("gather water", "\u2614", "frost"), 85: ("pick berries", "\u2740", "berry"),
    86: ("make rope", "\u223f", "wood"), 87: ("dye", "\u2740", "arcane"), 88: ("fletch", "\u27b5", "wood"),
    89: ("mend", "\u2702", "leather"),
}
ACTION_COUNT = 100  # cells 90-99 are spares (a plain dot)

PARTICLES = [
    "dot", "soft dot", "spark", "star", "smoke puff", "flame", "drop", "snowflake",
    "leaf", "bubble", "ring", "slash arc", "arrow", "bolt", "heart", "skull",
    "note", "sleep mark", "cross", "rune", "shard", "dust", "ember", "splash",
    "lightning", "swirl", "feather", "petal", "beam", "shield", "exclamation", "question",
]

RESOURCE_TYPES = [
    ("generic", "\u2022", "stone"), ("wood", "\u2663", "wood"), ("stone", "\u25a3", "stone"), ("ore", "\u2692", "stone"),
    ("metal", "\u25ac", "steel"), ("cloth", "\u25a6", "cloth"), ("leather", "\u2766", "leather"),
    ("magic ingredient", "\u2726", "arcane"), ("gem", "\u2666", "ruby"), ("bone", "\u2620", "bone"),
    ("herb", "\u2740", "nature"), ("building material", "\u2302", "stone"), ("fuel", "\u2668", "fire"),
    ("food", "\u2668", "ember"), ("fibre", "\u223f", "wheat"), ("clay", "\u25cf", "clay"),
    ("glass", "\u25c7", "frost"), ("feather", "\u2767", "wind"), ("meat", "\u2766", "blood"), ("fish", "\u2693", "frost"),
    ("grain", "\u2698", "wheat"), ("fruit", "\u25cf", "berry"), ("vegetable", "\u2618", "nature"),
    ("liquid", "\u2614", "frost"), ("salt", "\u2234", "stone"), ("spice", "\u2735", "ember"), ("gold", "\u25ac", "gold"),
    ("silver", "\u25ac", "steel"), ("crystal", "\u25c6", "arcane"), ("resin", "\u25d2", "gold"), ("hide", "\u2766", "fur"),
    ("other", "?", "stone"),
]

BUILDING_GROUPS = [
    ("housing", "\u2302", "wood"), ("food", "\u2668", "ember"), ("production", "\u2699", "stone"),
    ("military", "\u2694", "blood"), ("religion", "\u271d", "holy"), ("trade", "\u2696", "gold"),
    ("storage", "\u25a4", "wood"), ("crafting", "\u2692", "steel"), ("magic", "\u2726", "arcane"),
    ("decoration", "\u2740", "nature"), ("defence", "@shield", "steel"), ("administration", "\u265a", "gold"),
    ("farming", "\u2698", "nature"), ("mining", "\u2692", "stone"), ("water", "\u2248", "frost"), ("other", "?", "stone"),
]

# Equipment slot pictures: 0-19 follow the equipment slot numbers; 20 on are spares for extra slots.
EQ_SLOTS = [
    ("head armour", "helmet"), ("head cloth", "hood"), ("amulet", "amulet"), ("cape", "cape"), ("ammunition", "arrows"),
    ("torso armour", "breastplate"), ("torso cloth", "tunic"), ("left hand", "roundshield"), ("right hand", "sword"),
    ("gloves", "gloves"), ("first ring", "ring"), ("second ring", "ring"), ("belt", "belt"), ("legs armour", "greaves"),
    ("legs cloth", "trousers"), ("boots", "boots"), ("passive left hand", "dagger"), ("passive right hand", "axe"),
    ("bag", "bag"), ("spare", "unknown"),
    ("quiver", "arrows"), ("trinket", "gemring"), ("tool", "hammer"), ("light", "lantern"), ("book", "book"),
    ("charm", "amulet"), ("mount", "horseshoe"), ("pet", "pawprint"), ("tabard", "tunic"), ("satchel", "backpack"),
    ("key ring", "key"), ("flask", "flask"),
]

BUILDINGS = [
    "small house", "house", "large house", "hut", "tent", "longhouse", "farm", "field",
    "barn", "windmill", "well", "smithy", "carpenter", "tailor", "tannery", "butcher",
    "bakery", "brewery", "tavern", "inn", "market", "stall", "warehouse", "granary",
    "town hall", "keep", "tower", "barracks", "wall", "gate", "temple", "shrine",
    "graveyard", "library", "mage tower", "alchemist", "mine", "quarry", "lumber camp", "fishing hut",
    "dock", "stable", "kennel", "garden", "orchard", "workshop", "smelter", "kiln",
    "pottery", "jeweller", "treasury", "guild hall", "school", "healer", "prison", "training ground",
    "watchtower", "bridge", "monument", "statue", "fountain", "camp", "ruins", "unknown building",
]

# World map tiles, sheet "world_tiles": four variants per biome, then road and river pieces.
WORLD_BIOMES = [
    (1, "shallow_ocean"), (2, "ocean"), (3, "deep_ocean"), (4, "desert"), (6, "savanna"),
    (7, "tropical_rainforest"), (8, "grasslands"), (9, "forest"), (10, "swamp"), (12, "low_mountain"),
    (13, "mountain"), (14, "high_mountain"), (15, "peak"), (16, "boreal_forest"), (17, "tundra"), (18, "snow"),
]
WORLD_VARIANTS = 4
# Direction sets of road and river pieces, each written with its letters sorted.
WORLD_DIRECTIONS = ["e", "n", "s", "w", "en", "es", "ew", "ns", "nw", "sw", "ens", "enw", "esw", "nsw", "ensw"]
WORLD_ROAD_FIRST = 64
WORLD_RIVER_FIRST = 80
WORLD_EXTRAS_FIRST = 96
WORLD_EXTRAS = ["lake", "coast sand", "farmland", "ruined land", "lava field", "oasis", "marsh pool", "glacier"]
# Caravan markers the world maps move along the roads, one look per people (the races' "caravan_image").
WORLD_CARAVANS_FIRST = 104
WORLD_CARAVANS = ["covered wagon", "pack mule", "hand cart", "pack beast"]

# Overlay pictures over a world map tile, sheet "world_tiles_overlay" (wider than a tile: they overhang).
WORLD_OVERLAYS = [
    "broadleaf trees", "broadleaf trees", "broadleaf trees", "broadleaf trees",
    "pine trees", "pine trees", "pine trees", "pine trees",
    "jungle trees", "jungle trees", "jungle trees", "jungle trees",
    "hills", "hills", "hills", "hills",
    "mountains", "mountains", "mountains", "mountains",
    "high mountains", "high mountains", "snowy peak", "snowy peak",
    "swamp reeds", "swamp reeds", "dunes", "cacti",
    "savanna trees", "savanna trees", "snowy pines", "snowy pines",
]

# Location pictures, sheet "world_tiles_locations".
LOCATION_CULTURES = ["timber", "stone", "adobe", "northern", "player"]
LOCATION_LEVELS = ["hamlet", "village", "town", "city"]
LOCATION_SPECIALS = [
    "unknown place (difficulty 1)", "unknown place (difficulty 2)", "unknown place (difficulty 3)",
    "unknown place (difficulty 4)", "unknown place (difficulty 5)",
    "cave", "dungeon", "ruins", "tower", "shrine", "camp", "barrow", "lair", "mine", "shipwreck",
    "standing stones", "portal", "graveyard", "fortress", "crypt", "nest", "oasis", "volcano", "monument",
    "harbour", "lighthouse", "bandit hideout", "witch hut", "battlefield", "giant tree", "frozen lake", "sunken temple",
    "spider den", "dragon roost", "abandoned mine", "old well", "obelisk", "ancient gate", "hermit hut", "mushroom grove",
    "bone field", "crater", "hot spring", "waterfall",
]
# Settlement styles added after the special locations, each in the four sizes of LOCATION_LEVELS.
LOCATION_LATER_CULTURES = ["mud"]

# Portrait parts in cell order (tile index = the order of part layers in portrait_parts.json):
# name, group, and who it suits (a hint for restrictions.json; "any" when everyone).
PORTRAIT_PARTS = [
    ("background_dusk", "0_Background", "any"), ("background_forest", "0_Background", "any"),
    ("background_stone", "0_Background", "any"), ("background_sea", "0_Background", "any"),
    ("body_broad", "5_Base_body", "male"), ("body_slender", "5_Base_body", "female"),
    ("face_round", "6_Base_face", "any"), ("face_long", "6_Base_face", "any"), ("face_square", "6_Base_face", "male"),
    ("face_heart", "6_Base_face", "female"),
    ("ears_round", "9_Ears", "any"), ("ears_pointed", "9_Ears", "any"),
    ("eyes_white", "11_Eyes_background", "any"),
    ("eyes_round", "15_Eyes", "any"), ("eyes_narrow", "15_Eyes", "any"), ("eyes_wide", "15_Eyes", "any"),
    ("brows_straight", "16_Brows", "any"), ("brows_arched", "16_Brows", "any"), ("brows_heavy", "16_Brows", "male"),
    ("nose_small", "13_Nose", "any"), ("nose_long", "13_Nose", "any"), ("nose_broad", "13_Nose", "any"),
    ("mouth_smile", "17_Mouths", "any"), ("mouth_flat", "17_Mouths", "any"), ("mouth_full", "17_Mouths", "female"),
    ("hair_back_tied", "1_Hair_BACK_TIED", "any"), ("hair_back_short", "2_Hair_BACK_SHORT", "any"),
    ("hair_back_medium", "3_Hair_BACK_MEDIUM", "any"), ("hair_back_long", "4_Hair_BACK_LONG", "female"),
    ("hair_back_very_long", "4_Hair_BACK_LONG", "female"),
    ("hair_base_crop", "7_Hair_base_SHORT", "any"), ("hair_base_parted", "7_Hair_base_SHORT", "any"),
    ("hair_base_waves", "8_Hair_base_RANDOM", "any"), ("hair_base_curls", "8_Hair_base_RANDOM", "any"),
    ("hair_top_spikes", "24_Hair_TOP_SHORT", "male"), ("hair_top_swept", "24_Hair_TOP_SHORT", "any"),
    ("hair_top_flowing", "25_Hair_TOP_LONG", "female"), ("hair_top_braids", "25_Hair_TOP_LONG", "female"),
    ("hair_fringe_straight", "26_Hair_TOP_fringe", "any"), ("hair_fringe_side", "26_Hair_TOP_fringe", "any"),
    ("hair_mohawk", "27_Hair_TOP_mohawk", "male"), ("hair_bun", "28_Hair_ADD", "female"),
    ("beard_short", "22_Beard", "male"), ("beard_long", "22_Beard", "male"),
    ("mustache_thin", "23_Mustache", "male"), ("mustache_full", "23_Mustache", "male"),
    ("clothes_shirt", "19_Clothes_beneath", "any"), ("clothes_dress", "19_Clothes_beneath", "female"),
    ("clothes_tunic", "19_Clothes_beneath", "any"),
    ("clothes_cloak", "21_Clothes_top", "any"), ("clothes_pauldrons", "21_Clothes_top", "any"),
    ("earrings", "20_Accessories", "any"), ("necklace", "20_Accessories", "any"),
    ("wrinkles", "10_Wrinkles", "elder"), ("scar_cheek", "18_Scars", "any"), ("tattoo_lines", "12_Tattoos", "any"),
    ("freckles", "14_Face_Features", "any"), ("horns_curled", "29_Horns", "any"), ("circlet", "20_Accessories", "any"),
]
