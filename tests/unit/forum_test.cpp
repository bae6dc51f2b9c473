// The forum page address: host, path, the percent-encoded UTF-8 forum name and fixed parameters.
#include "app/forum.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The host is the only variable part; which host the window opens is checked by the GUI test
// that records the address handed to the browser.
TEST(ForumAddress, HostThenTheGroupsForumAndFixedParameters) {
    const struct {
        std::wstring_view host;
        std::wstring_view address;
    } cases[] = {
        {L"tieba.baidu.com", L"http://tieba.baidu.com/f?kw=Quillet%E5%96%B5&fr=index&fp=0&ie=utf-8"},
        {L"forum.example.org", L"http://forum.example.org/f?kw=Quillet%E5%96%B5&fr=index&fp=0&ie=utf-8"},
    };
    for (const auto& c : cases) EXPECT_EQ(ForumAddress(c.host), c.address);
}

TEST(PercentEncode, OnlyUnreservedAsciiStaysAsItIs) {
    struct Case {
        std::u8string_view bytes;
        std::wstring_view encoded;
    };
    const Case cases[] = {
        {u8"AZaz09-._~", L"AZaz09-._~"},
        {u8" ", L"%20"},
        {u8"/?&=%+", L"%2F%3F%26%3D%25%2B"},
        {u8"喵", L"%E5%96%B5"},   // upper-case digits, each byte of the UTF-8 sequence
        {u8"\u00ff", L"%C3%BF"},  // bytes above 0x7F are not sign-extended
        {u8"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(PercentEncode(c.bytes), c.encoded);
}

}  // namespace
}  // namespace velmora
