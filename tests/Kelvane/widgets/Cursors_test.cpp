/*
 * Checks loading cursors into a table by id and showing one of them. The failure test needs no
 * display, as it stops at a missing file and an unknown id; the other starts SDL's video system,
 * so without a display it is skipped, or fails if one is required.
 */
#include "Kelvane/widgets/Cursors.h"

#include "../log/LogCapture.h"
#include "../render/RenderTestSupport.h"
#include "Kelvane/io/TempWorkFolder.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

TEST(Cursors, FailuresAreLoggedAndNothingIsRegistered)
{
    LogCapture log;
    Kelvane::CursorTable table;
    Kelvane::loadCursor(table, 1, "no/such/cursor.png", 0, 0);
    EXPECT_TRUE(table.empty());
    EXPECT_NE(log.text().find("no/such/cursor.png"), std::string::npos);

    Kelvane::setCursor(table, 7);
    EXPECT_NE(log.text().find("[error] Cursor for id 7 was not registered."), std::string::npos);
}

TEST(Cursors, FirstRegistrationOfAnIdStaysAndIsShown)
{
    if (!std::getenv("DISPLAY")) {
        if (std::getenv("TOLVREN_REQUIRE_DISPLAY"))
            FAIL() << "DISPLAY is not set but a display is required";
        GTEST_SKIP() << "no display";
    }
    TempWorkFolder folder;
    for (const char* name : {"a.png", "b.png"})
        std::ofstream(name, std::ios::binary) << makePng(8, 8, solidPixels(8, 8, 255, 0, 0));
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        // This block ends the table's life before SDL_Quit, so the table does not outlive the
        // cursors it points to.
        Kelvane::CursorTable table;
        Kelvane::loadCursor(table, Kelvane::regularCursor, "a.png", 1, 1);
        ASSERT_EQ(table.size(), 1u);
        SDL_Cursor* first = table.at(Kelvane::regularCursor);
        Kelvane::loadCursor(table, Kelvane::regularCursor, "b.png", 2, 2);
        EXPECT_EQ(table.at(Kelvane::regularCursor), first);
        // With no id given, the cursor shown is the one under regularCursor.
        Kelvane::setCursor(table);
        EXPECT_EQ(SDL_GetCursor(), first);
    }
    SDL_Quit(); // frees the cursors
}
