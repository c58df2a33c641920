/*
 * Checks how the event log numbers events, writes them to text and goes on after a load.
 * recordEvent is called with no lock held, while serialize, deserialize and reset run under the
 * write lock.
 */
#include <gtest/gtest.h>

#include "data/history/HistoryEventLog.h"

namespace {

TEST(HistoryEventLog, NumbersEventsInTurnAndAfterALoad)
{
    HistoryEventLog log;
    EXPECT_EQ(log.recordEvent(HistoryEvent(1, 2, 3, "mill", 4)), 1u);
    EXPECT_EQ(log.recordEvent(HistoryEvent()), 2u);
    const HistoryEvent& work = log.events.front();
    EXPECT_EQ(work.kind, 4);
    EXPECT_EQ(work.relatedFamily, -1);
    EXPECT_EQ(work.settlementId, -1);
    EXPECT_EQ(work.companyId, 0u);
    EXPECT_EQ(work.text, "mill");

    {
        WorldWriteLock guard(log.lock);
        EXPECT_EQ(log.serialize(),
                  "2|2|1*1*2*4*3*0*-1*4*-1*-1*-1*mill*-1*-1*0|2*0*0*0*0*0*-1*-1*-1*-1*-1**-1*-1*0");
        // A record of fourteen fields comes from before companies were recorded.
        log.deserialize("120|1|7*3*9*1*5*0*-1*2*8*-1*-1**-1*-1");
        EXPECT_EQ(log.events.at(0).companyId, 0u);
        EXPECT_EQ(log.events.at(0).settlementId, 8);
    }
    // Numbering goes on from the counter in the loaded text, 120, and not from the loaded event's
    // own id, 7.
    EXPECT_EQ(log.recordEvent(HistoryEvent()), 121u);
    {
        WorldWriteLock guard(log.lock);
        log.reset();
        EXPECT_EQ(log.serialize(), "0|0");
    }
}

} // namespace
