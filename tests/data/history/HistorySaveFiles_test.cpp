// The four history save files together: what is written reads back to the same text, and a damaged
// file is either read or refused with the registry left as it was.

#include <functional>

#include <gtest/gtest.h>

#include "components/SaveText.h"

#include "HistorySaveTestSupport.h"

namespace {

// Reads each text over a registry that already holds the same records, so a record left over or
// doubled by the second read would change the text, as would an escape lost on the way out or in.
TEST(HistorySaveFiles, RandomRegistriesSurviveWriteReadWriteByteForByte)
{
    for (const historysave::HistorySaveFile& file : historysave::historySaveFiles()) {
        // A new engine for each file keeps its texts the same whatever files stand before it in
        // the list.
        std::mt19937_64 engine(7);
        for (int round = 0; round < 150; ++round) {
            const std::string text = file.writeRandom(engine);
            const auto [again, refused] = file.readOver(text, text);
            ASSERT_FALSE(refused) << file.name << ": " << text;
            ASSERT_EQ(again, text) << file.name;
        }
    }
}

// Tries three damaged texts for each byte of a valid one: the text cut off there and two with that
// byte replaced. A damaged text may still be readable, so an accepted read is not checked further;
// only a refusal has to leave the earlier records as they were.
TEST(HistorySaveFiles, EveryCutOrDamagedByteIsReadOrRefusedWithNothingChanged)
{
    for (const historysave::HistorySaveFile& file : historysave::historySaveFiles()) {
        std::mt19937_64 engine(11);
        for (int round = 0; round < 2; ++round) {
            const std::string before = file.writeRandom(engine);
            const std::string valid = file.writeRandom(engine);
            const auto [kept, seedRefused] = file.readOver(before, before);
            ASSERT_FALSE(seedRefused);
            for (std::size_t cut = 0; cut < valid.size(); ++cut) {
                // Cut 0 gives the empty text, and the longest cut lacks just the last byte.
                std::vector<std::string> damaged{valid.substr(0, cut)};
                // At cut 7 the replacements are 'x' and '&', as 7 % 5 is 2. A replacement can
                // equal the byte it replaces, and then the valid text itself is read.
                for (char replacement : {'x', "|*&-9"[cut % 5]}) {
                    std::string changed = valid;
                    changed[cut] = replacement;
                    damaged.push_back(changed);
                }
                for (const std::string& text : damaged) {
                    const auto [after, refused] = file.readOver(before, text);
                    if (refused) {
                        ASSERT_EQ(after, kept) << file.name << " changed by a refused read of: " << text;
                    }
                }
            }
        }
    }
}

// Feeds each registry a text with one bad spot and looks for file, record and field in the error.
// The spots are a word where the wealth belongs, a company that ends before its members, a caravan
// that ends within its path, and a letter for the day of the second event.
TEST(HistorySaveFiles, ARefusalNamesFileRecordAndField)
{
    struct RefusalCase
    {
        std::function<void()> read;
        std::string expected;
    };
    const std::vector<RefusalCase> cases{
        {[] {
             FactionRegistry registry;
             WorldWriteLock guard(registry.lock);
             registry.deserialize("0|0|0|1|1*Oakford*0*2*lots*1*human*0*0*0*0*0*0*0*5|0|0|0|0|0|0||0|");
         },
         "factions.sav save text, field 'settlement 1.wealth'"},
        {[] {
             CompanyRegistry registry;
             WorldWriteLock guard(registry.lock);
             registry.deserialize("1|0|0|1|1*2*Red Band*17");
         },
         "companies.sav save text, field 'company 1.members'"},
        {[] {
             CaravanRegistry registry;
             WorldWriteLock guard(registry.lock);
             registry.deserialize("1|1|1*0*4*5*6*2*4");
         },
         "caravans.sav save text, field 'caravan 1.path'"},
        {[] {
             HistoryEventLog log;
             WorldWriteLock guard(log.lock);
             log.deserialize("2|2|1*0*5*1*9*0*-1*-1*-1*-1*-1**-1*-1*0|2*0*x");
         },
         "history_events.sav save text, field 'event 2.day'"},
    };
    for (const RefusalCase& refusal : cases) {
        try {
            refusal.read();
            ADD_FAILURE() << "read: " << refusal.expected;
        } catch (const SaveTextError& error) {
            // The expected words are searched for and not compared whole, so the message may say
            // more around them. An exception of another type is not caught here and fails the
            // test.
            EXPECT_NE(std::string(error.what()).find(refusal.expected), std::string::npos) << error.what();
        }
    }
}

} // namespace
