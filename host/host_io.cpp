// What the sample host does alike on every system.
#include "host_io.h"

#include <cstdio>

namespace host {

void Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "dox-host: %s\n", message.c_str());
    throw Failure{status};
}

} // namespace host
