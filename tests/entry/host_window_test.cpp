// The host window of the Linux build: the callbacks that a host registers stand for the window
// that the options record names.
#include "support/docx_builder.h"
#include "vk15_dox.h"
#include "vk15_dox_handles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const HandleApi kLibraryHandles = {vk15_mem_alloc, vk15_mem_lock,     vk15_mem_unlock,  vk15_mem_size,
                                   vk15_mem_free,  vk15_file_from_fd, vk15_file_release};

// What the filter asked of the host's window, and what the window answers.
struct WindowLog
{
    std::vector<std::uint32_t> asked;    // windows whose validity was asked
    std::vector<std::uint32_t> messages; // messages sent
    std::uint32_t liveWindow = 0;
    // The measuring message: the stream's first two bytes (the host version) while it is
    // locked, and the rectangle as it came.
    std::vector<std::uint16_t> streamVersions;
    vk15_rect rectOnArrival{-1, -1, -1, -1};
    vk15_rect needed{0, 0, 0, 0};
    intptr_t measuredAnswer = 0;
    vk15_point minimum{0, 0};
};

int IsWindow(void* context, std::uint32_t window)
{
    auto& log = *static_cast<WindowLog*>(context);
    log.asked.push_back(window);
    return window == log.liveWindow ? 1 : 0;
}

intptr_t SendMessage(void* context, std::uint32_t, std::uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto& log = *static_cast<WindowLog*>(context);
    log.messages.push_back(message);
    if (message == 0x514) {
        const auto stream = static_cast<vk15_handle>(wParam);
        if (const auto* bytes = static_cast<const std::uint8_t*>(vk15_mem_lock(stream))) {
            // The filter holds its own lock: after ours goes, one is left.
            log.streamVersions.push_back(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
            if (vk15_mem_unlock(stream) != 1)
                log.streamVersions.back() = 0;
        }
        auto* rect = reinterpret_cast<vk15_rect*>(lParam);
        log.rectOnArrival = *rect;
        *rect = log.needed;
        return log.measuredAnswer;
    }
    if (message == 0x24 && wParam == 0)
        reinterpret_cast<vk15_minmaxinfo*>(lParam)->minTrackSize = log.minimum;
    return 0;
}

// Registers the log's callbacks for the test's length.
class HostWindow : public ::testing::Test
{
protected:
    void SetUp() override { vk15_set_window_handler(IsWindow, SendMessage, &log_); }
    void TearDown() override { vk15_set_window_handler(nullptr, nullptr, nullptr); }

    // Imports a document of `body` with `window` in the options record.
    void Import(std::uint32_t window, const std::string& body = "<w:p><w:r><w:t>Hello</w:t></w:r></w:p>")
    {
        DocxBuilder docx;
        docx.Body(body);
        HostPackage package(docx.Build(), kLibraryHandles);
        vk15_filter_options options;
        std::memset(&options, 0, sizeof options);
        options.hostVersion = 1500;
        options.hostWindow = window;
        std::uint32_t word = 1500;
        ASSERT_EQ(QZ_Import(package.MemoryHandle(), VK15_NO_FILE, nullptr, &word, &options, 0), VK15_OK);
        vk15_mem_free(word);
    }

    WindowLog log_;
};

TEST_F(HostWindow, TheImportAsksTheHostAboutTheWindowItIsGiven)
{
    log_.liveWindow = 42;
    Import(42);
    EXPECT_EQ(log_.asked, std::vector<std::uint32_t>{42});
    // A document without text boxes has nothing to measure.
    EXPECT_TRUE(log_.messages.empty());

    log_.asked.clear();
    Import(0);
    EXPECT_TRUE(log_.asked.empty()) << "0 names no window";

    Import(7);
    EXPECT_EQ(log_.asked, std::vector<std::uint32_t>{7});
}

// A floating VML text box of 144 x 72 points.
const char kTextBox[] =
    "<w:p><w:r><w:pict><v:shape id=\"tb\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:0;"
    "margin-top:0;width:144pt;height:72pt\"><v:textbox><w:txbxContent><w:p><w:r><w:t>Boxed</w:t></w:r></w:p>"
    "</w:txbxContent></v:textbox><w10:wrap type=\"square\"/></v:shape></w:pict></w:r></w:p>";

TEST_F(HostWindow, MeasuresATextBoxThroughTheHostsCallbacks)
{
    log_.liveWindow = 42;
    log_.needed = {0, 0, 4000, 2000};
    log_.measuredAnswer = 0x10000; // low 16 bits 0: not measured
    Import(42, kTextBox);
    ASSERT_EQ(log_.messages, std::vector<std::uint32_t>{0x514}) << "no size limits asked after a refusal";
    EXPECT_EQ(log_.streamVersions, std::vector<std::uint16_t>{1500}) << "a locked nested host stream";
    EXPECT_EQ(log_.rectOnArrival.left, 0);
    EXPECT_EQ(log_.rectOnArrival.right, 0);
    EXPECT_EQ(log_.rectOnArrival.bottom, 0);

    log_.messages.clear();
    log_.measuredAnswer = 1;
    log_.minimum = {300, 100};
    Import(42, kTextBox);
    EXPECT_EQ(log_.messages, (std::vector<std::uint32_t>{0x514, 0x24}));

    log_.messages.clear();
    Import(0, kTextBox);
    EXPECT_TRUE(log_.messages.empty()) << "no window, nothing measured";
}

TEST_F(HostWindow, RemovingTheHandlerLeavesNoWindow)
{
    log_.liveWindow = 42;
    vk15_set_window_handler(IsWindow, nullptr, &log_); // half a handler is none
    Import(42);
    vk15_set_window_handler(nullptr, nullptr, nullptr);
    Import(42);
    EXPECT_TRUE(log_.asked.empty());
    EXPECT_TRUE(log_.messages.empty());
}

} // namespace
