#pragma once
// The sea along the edges of a region's map that border water, and the shore band around it.

#include <random>
#include <string>
#include <vector>

class Manager;
struct ProceduralMapSettings;

// [x][y]: 0 land, 1 sea, 2 shore.
class CoastGrid
{
  public:
    static constexpr int kLand = 0;
    static constexpr int kSea = 1;
    static constexpr int kShore = 2;

    CoastGrid(int width, int height);

    // Ragged sea along the named edges; the outermost row or column of each is always sea.
    void seedEdges(std::mt19937_64& engine, const std::string& seaEdges);
    // Inner cells only: land with two sea neighbours floods, sea with none dries.
    void smooth();
    // Land touching the sea becomes shore, and the shore creeps one step further by chance.
    void markShore(std::mt19937_64& engine);
    // Land pinched between two shore cells becomes shore.
    void widenShore();

    int at(int x, int y) const { return cells[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]; }
    // Column x's cells by y; null outside the grid.
    const int* column(int x) const;

    int width = 0;
    int height = 0;
    std::vector<std::vector<int>> cells;

  private:
    int& cell(int x, int y) { return cells[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

void placeCoast(std::mt19937_64& engine, Manager& manager, const ProceduralMapSettings& settings,
                const std::string& seaEdges, int regionIndex);
