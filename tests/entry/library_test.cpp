// The shipped library as a host sees it: its exported names and the handle table.
#include "vk15_dox.h"
#include "vk15_dox_handles.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// The C host of c_host.c.
extern "C" std::size_t vk15_c_layout(std::size_t* values, std::size_t count);
extern "C" std::uint32_t vk15_c_highest_version();

namespace {

TEST(SharedLibrary, ExportsOnlyTheHostFunctions)
{
    const std::string command = "nm -D --defined-only '" VK15_BINARY_DIR "/src/libvk15_dox.so' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        // "address type name"
        char type = 0;
        char name[400] = {};
        if (std::sscanf(line, "%*s %c %399s", &type, name) == 2 && type != 'A')
            exported.insert(name);
    }
    ASSERT_EQ(pclose(pipe), 0) << "nm must be able to read the library";
    const std::set<std::string> expected = {
        "GetFilterInfo",           "QZ_Export",     "QZ_Import",     "vk15_file_from_fd", "vk15_file_release",
        "vk15_mem_alloc",          "vk15_mem_free", "vk15_mem_lock", "vk15_mem_size",     "vk15_mem_unlock",
        "vk15_set_window_handler",
    };
    EXPECT_EQ(exported, expected);
}

TEST(SharedLibrary, HandleTable)
{
    const vk15_handle memory = vk15_mem_alloc(10);
    ASSERT_NE(memory, 0u);
    EXPECT_EQ(vk15_mem_size(memory), 10u);
    auto* bytes = static_cast<std::uint8_t*>(vk15_mem_lock(memory));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[9], 0);
    EXPECT_EQ(vk15_mem_lock(memory), bytes);
    EXPECT_EQ(vk15_mem_unlock(memory), 1u);
    EXPECT_EQ(vk15_mem_unlock(memory), 0u);
    EXPECT_EQ(vk15_mem_free(memory), 0);
    EXPECT_EQ(vk15_mem_free(memory), -1);
    EXPECT_EQ(vk15_mem_lock(0), nullptr);

    const vk15_handle file = vk15_file_from_fd(1);
    ASSERT_NE(file, 0u);
    EXPECT_EQ(vk15_mem_lock(file), nullptr) << "a file handle is no memory handle";
    EXPECT_EQ(vk15_file_release(file), 0);
    EXPECT_EQ(vk15_file_release(file), -1);
}

TEST(SharedLibrary, HeadersServeAHostWrittenInC)
{
    // Sizes and offsets as the C compiler lays them out, against the record layout the host
    // expects; the same list as c_host.c.
    const std::vector<std::size_t> expected = {
        56,  16,                                 // filter information: size, the four 16-bit fixed values
        450, 12, 20, 28, 36, 182, 194, 224, 254, // options: size, then fields by offset
        4,                                       // a handle
        16,  40, 24,                             // the window's RECT and MINMAXINFO, its minimum track size
    };
    std::vector<std::size_t> fromC(expected.size() + 4, 0);
    ASSERT_EQ(vk15_c_layout(fromC.data(), fromC.size()), expected.size());
    fromC.resize(expected.size());
    EXPECT_EQ(fromC, expected);
    EXPECT_EQ(vk15_c_highest_version(), 1500u) << "a C caller reaches the library";
}

} // namespace
