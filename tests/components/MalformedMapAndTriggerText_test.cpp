// Texts no writer of the map, appearance and trigger components produces. Each is refused with an
// error naming the component, and nothing is read past the end of the text.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/Glyph.h"
#include "components/GlyphTop.h"
#include "components/Height.h"
#include "components/MapConnector.h"
#include "components/OnDestruction.h"
#include "components/OnEnter.h"
#include "components/Openable.h"
#include "components/OverlayZone.h"
#include "components/Position2D.h"
#include "components/SaveText.h"
#include "components/Tags.h"

#include "ComponentTestSupport.h"

namespace {

// Rows sit close to valid texts so that one check at a time is exercised. Position2D needs seven
// pieces and its first row has six; the first GlyphTop row has a full layer of seven numbers but
// no wind piece after it; the second Tags row has a negative count, which must not turn into a
// huge unsigned one.
const std::vector<Malformed>& malformedMapAndTriggerTexts()
{
    // The last OnEnter row is written like a number, but 1e999 is beyond the range of a double, so
    // a check for digits alone would not refuse it.
    static const std::vector<Malformed> all{
        malformed<Position2D>("Position2D", "0|0|1|2|3|0"),
        malformed<Position2D>("Position2D", "0|0|1|two|3|0|-1"),
        malformed<Glyph>("Glyph", "2|hair*1*2*3"),
        malformed<Glyph>("Glyph", "1|hair*1*2"),
        malformed<Glyph>("Glyph", "1|hair*red*2*3"),
        malformed<Glyph>("Glyph", "4000000000|a*1*1*1"),
        malformed<GlyphTop>("GlyphTop", "1|1*2*3*4*5*6*7"),
        malformed<GlyphTop>("GlyphTop", "1|1*2*3|1"),
        malformed<GlyphTop>("GlyphTop", "0||windy"),
        malformed<GlyphTop>("GlyphTop", "99999999999|1"),
        malformed<OverlayZone>("OverlayZone", "1|2|3"),
        malformed<Openable>("Openable", ""),
        malformed<MapConnector>("MapConnector", "1|2"),
        malformed<Height>("Height", "tall"),
        malformed<Tags>("Tags", "3|a|b"),
        malformed<Tags>("Tags", "-1|a"),
        malformed<OnDestruction>("OnDestruction", "0|0|0|0|0|0|0|0|0|0|0|1*2*3"),
        malformed<OnDestruction>("OnDestruction", "5|a|b"),
        malformed<OnDestruction>("OnDestruction", "0|3|a|b|0|0|0|0|0|0|0|0|0|1*2*3|0"),
        malformed<OnDestruction>("OnDestruction", "0|0|1|rain|0|0|0|0|0|0|0|0|1*2*3|0"),
        malformed<OnDestruction>("OnDestruction", "0|0|0|1|storm*x*1|0|0|0|0|0|0|0|1*2*3|0"),
        malformed<OnDestruction>("OnDestruction", "0|0|0|0|0|0|0|0|0|0|0|1*2|0"),
        malformed<OnDestruction>("OnDestruction", "0|0|0|0|0|0|0|0|0|0|0|1*2*3|-|0|9|a"),
        malformed<OnEnter>("OnEnter", "many|1*2*3"),
        malformed<OnEnter>("OnEnter", "2147483647|a"),
        malformed<OnEnter>("OnEnter", "0|1*2*3|0|||x"),
        malformed<OnEnter>("OnEnter", "0|1*2*3|0|||-1|often"),
        malformed<OnEnter>("OnEnter", "0|1*2*3|0|||-1|1e999"),
    };
    return all;
}

TEST(MalformedMapAndTriggerText, IsRefusedNamingTheComponent)
{
    for (const Malformed& c : malformedMapAndTriggerTexts()) {
        try {
            // Reaching the next line means the reader accepted the text. ADD_FAILURE records that
            // without ending the test, so the remaining rows still run.
            c.read(c.text);
            ADD_FAILURE() << c.component << " read '" << c.text << "'";
        } catch (const SaveTextError& error) {
            // An exception of another type is not caught here and fails the test at once. For the
            // expected type, the message has to contain the component's name, so that a bad save
            // can be traced to its component.
            EXPECT_NE(std::string(error.what()).find(c.component), std::string::npos) << error.what();
        }
    }
}

TEST(MalformedMapAndTriggerText, RefusedTextLeavesTriggersUnchanged)
{
    OnDestruction destruction;
    destruction.abilities = {"kept"};
    // The ability altar at the front is well formed and the fault is in the final piece. A reader
    // that stored abilities while parsing would have lost "kept" by then.
    EXPECT_THROW(destruction.deserialize("1|altar|0|0|0|0|0|0|0|0|0|0|1*2*3|bad"), SaveTextError);
    // Comparing with a freshly built object covers the other compared fields too, not just the
    // abilities.
    EXPECT_EQ(destruction, [] {
        OnDestruction d;
        d.abilities = {"kept"};
        return d;
    }());

    OnEnter enter;
    // Again the fault is in the last piece, after a trigger, a position and other fields that read
    // well.
    EXPECT_THROW(enter.deserialize("1|trap|1*2*3|0|||-1|bad"), SaveTextError);
    EXPECT_EQ(enter, OnEnter());
}

} // namespace
