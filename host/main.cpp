#include "vk15_dox.h"

#include <cstdio>

int main()
{
    std::puts("dox-host");
    return 0;
}
