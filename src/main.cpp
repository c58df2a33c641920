#include <cstdio>

int main(int, char**)
{
    std::fprintf(stderr, "Tolvren 2 has no screen to show yet.\n");
    return 1;
}
