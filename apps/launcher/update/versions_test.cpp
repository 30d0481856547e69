#include "apps/launcher/update/versions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/launcher/update/download_url.h"

namespace tarvel::launcher {
namespace {

TEST(VersionsTest, ParseVersionReadsWholeNumbersOnly) {
    using V = std::vector<long long>;
    const struct {
        std::string text;
        V numbers;
    } cases[] = {
        {"3.2.0", {3, 2, 0}},  {"3.10.0", {3, 10, 0}},
        {"3.2", {3, 2}},       {"10", {10}},
        {"007.1", {7, 1}},     {"3.2.0-beta", {0, 0, 0}},
        {"", {0, 0, 0}},       {"abc", {0, 0, 0}},
        {"3..2", {0, 0, 0}},   {"3.2.", {0, 0, 0}},
        {".3.2", {0, 0, 0}},   {"-3.2", {0, 0, 0}},
        {" 3.2", {0, 0, 0}},   {"3.2 ", {0, 0, 0}},
        {"v3.2.0", {0, 0, 0}}, {"99999999999999999999", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_version(c.text), c.numbers) << '"' << c.text << '"';
    }
}

TEST(VersionsTest, CompareVersionsOrdersByNumbersFromTheLeft) {
    const struct {
        std::string a, b;
        int result;
    } cases[] = {
        {"3.10.0", "3.2.0", 1}, {"3.2.0", "3.10.0", -1},    {"3.2.0", "3.2.0", 0},
        {"3.2", "3.2.0", -1},   {"3.2.0", "3.2", 1},        {"3.2.1", "3.2.0", 1},
        {"4", "3.99.99", 1},    {"3.2.0", "3.2.0-beta", 1},  // not a version: 0.0.0
        {"", "0.0.0", 0},       {"abc", "3.2.0", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare_versions(c.a, c.b), c.result) << c.a << " vs " << c.b;
    }
}

TEST(DownloadUrlTest, OnlyWebAddressesGoToTheBrowser) {
    const struct {
        std::string url;
        bool web;
    } cases[] = {
        {"https://tarvel.net/download/tarvel-3.10.0.zip", true},
        {"http://127.0.0.1:8000/dl", true},
        {"HTTPS://Tarvel.net/", true},
        {"https://user@tarvel.net/x", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"smb://server/share", false},
        {"/usr/bin/xterm", false},
        {"C:\\Windows\\system32\\calc.exe", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:80/", false},
        {"https://host name/", false},
        {"https://tarvel.net/\nfile:///x", false},
        {"", false},
        {"ftp://tarvel.net/x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_web_download_url(c.url), c.web) << c.url;
    }
}

}  // namespace
}  // namespace tarvel::launcher
