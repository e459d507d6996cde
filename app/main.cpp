#include <cstdio>

int main()
{
    std::fprintf(stderr, "zel: the window is not built yet; see README.md\n");
    return 1;
}
