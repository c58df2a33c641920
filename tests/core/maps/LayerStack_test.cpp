#include "core/maps/LayerStack.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Long names live on the heap, so a layer lost, doubled or left unmoved shows under the sanitizers.
TileLayer stackLayer(int id)
{
    TileLayer layer;
    layer.entityId = id;
    layer.elevation = id % 7;
    layer.name = "a layer name long enough for the heap " + std::to_string(id);
    return layer;
}

std::vector<TileLayer> contentsOf(const LayerStack& stack)
{
    return std::vector<TileLayer>(stack.begin(), stack.end());
}

TEST(LayerStack, EveryOperationMatchesAVectorAcrossTheInlineBoundary)
{
    std::mt19937 engine(7);
    for (int round = 0; round < 200; ++round) {
        // Every other round in room lent to the stack, which the stack must neither free nor outgrow.
        LayerRoom room;
        LayerStack stack;
        if (round % 2 == 1)
            stack.lend(room.take(3), 3);
        std::vector<TileLayer> model;
        for (int step = 0; step < 40; ++step) {
            const int id = round * 100 + step;
            const std::size_t at = model.empty() ? 0 : engine() % model.size();
            switch (engine() % 9) {
            case 0:
            case 1:
                stack.push_back(stackLayer(id));
                model.push_back(stackLayer(id));
                break;
            case 2:
                // A layer of the stack itself, pushed while the stack may have to move its layers.
                if (!model.empty()) {
                    stack.push_back(stack[at]);
                    model.push_back(model[at]);
                }
                break;
            case 3:
                stack.insert(stack.begin() + static_cast<std::ptrdiff_t>(at), stackLayer(id));
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), stackLayer(id));
                break;
            case 4:
                if (!model.empty()) {
                    stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(at));
                    model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
                }
                break;
            case 5:
                if (!model.empty()) {
                    stack.pop_back();
                    model.pop_back();
                }
                break;
            case 6: {
                const std::size_t size = engine() % 5;
                stack.resize(size);
                model.resize(size);
                break;
            }
            case 7: {
                const int odd = static_cast<int>(engine() % 2);
                const auto removed = erase_if(stack, [odd](const TileLayer& l) { return l.entityId % 2 == odd; });
                const auto expected = std::erase_if(model, [odd](const TileLayer& l) { return l.entityId % 2 == odd; });
                EXPECT_EQ(removed, expected);
                break;
            }
            default:
                if (engine() % 4 == 0) {
                    stack.clear();
                    model.clear();
                }
                break;
            }
            ASSERT_EQ(contentsOf(stack), model) << "round " << round << ", step " << step;
            ASSERT_EQ(stack.empty(), model.empty());
            if (!model.empty()) {
                EXPECT_EQ(stack.front(), model.front());
                EXPECT_EQ(stack.back(), model.back());
            }
        }
    }
}

TEST(LayerStack, CopiesAndMovesKeepTheLayersWhereverTheyAreHeld)
{
    for (int size = 0; size <= 5; ++size) {
        LayerStack original;
        for (int id = 0; id < size; ++id)
            original.push_back(stackLayer(id));
        const std::vector<TileLayer> expected = contentsOf(original);

        LayerStack copy(original);
        EXPECT_EQ(contentsOf(copy), expected) << size;
        copy.push_back(stackLayer(99));
        EXPECT_EQ(contentsOf(original), expected) << "a copy shares nothing, size " << size;

        LayerStack moved(std::move(copy));
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(moved.size(), expected.size() + 1);

        LayerStack assigned{stackLayer(50), stackLayer(51), stackLayer(52), stackLayer(53)};
        assigned = original;
        EXPECT_EQ(assigned, original) << size;
        assigned = std::move(moved);
        EXPECT_TRUE(moved.empty());
        EXPECT_EQ(assigned.size(), expected.size() + 1);
        EXPECT_EQ(assigned.back(), stackLayer(99));

        LayerStack& self = assigned;
        assigned = self;
        EXPECT_EQ(assigned.size(), expected.size() + 1) << "assigned to itself, size " << size;

        // A moved-from stack is usable again.
        moved.push_back(stackLayer(7));
        EXPECT_EQ(contentsOf(moved), std::vector<TileLayer>{stackLayer(7)});
    }
}

TEST(LayerStack, StacksMovedOrCopiedOutOfLentRoomOutliveIt)
{
    std::vector<LayerStack> survivors;
    LayerStack assigned{stackLayer(60), stackLayer(61), stackLayer(62)};
    {
        LayerRoom room;
        std::vector<LayerStack> lent(3);
        TileLayer* next = room.take(6);
        for (int s = 0; s < 3; ++s) {
            lent[static_cast<std::size_t>(s)].lend(next, 2);
            next += 2;
            lent[static_cast<std::size_t>(s)].push_back(stackLayer(10 * s));
            lent[static_cast<std::size_t>(s)].push_back(stackLayer(10 * s + 1));
            EXPECT_TRUE(lent[static_cast<std::size_t>(s)].lent());
        }
        survivors.push_back(std::move(lent[0]));
        survivors.push_back(lent[1]);
        assigned = std::move(lent[2]);
        EXPECT_TRUE(lent[0].empty());
        EXPECT_TRUE(lent[2].empty());
        // What was moved out leaves the room with the stack it came from.
        EXPECT_FALSE(survivors[0].lent());
        EXPECT_FALSE(assigned.lent());
        lent[0].push_back(stackLayer(5));
        EXPECT_TRUE(lent[0].lent()) << "the emptied stack keeps its room";
    }
    EXPECT_EQ(contentsOf(survivors[0]), (std::vector<TileLayer>{stackLayer(0), stackLayer(1)}));
    EXPECT_EQ(contentsOf(survivors[1]), (std::vector<TileLayer>{stackLayer(10), stackLayer(11)}));
    EXPECT_EQ(contentsOf(assigned), (std::vector<TileLayer>{stackLayer(20), stackLayer(21)}));
    survivors[0].push_back(stackLayer(2));
    EXPECT_EQ(survivors[0].size(), 3u);
}

} // namespace
