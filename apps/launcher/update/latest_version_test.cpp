// The version request against the stand-in service on 127.0.0.1: the address, the query, no
// API key, and every answer that counts as none.
#include "apps/launcher/update/latest_version.h"

#include <gtest/gtest.h>

#include "support/testing/standin_service.h"
#include "tools/standin/fault.h"

namespace tarvel::launcher {
namespace {

TEST(LatestVersionTest, TheUrlHasOneSlashBeforeTheEndpointAndAScheme) {
    EXPECT_EQ(version_check_url("https://tarvel.net"), "https://tarvel.net/api/client/version");
    EXPECT_EQ(version_check_url("https://tarvel.net/"), "https://tarvel.net/api/client/version");
    EXPECT_EQ(version_check_url("https://tarvel.net//"), "https://tarvel.net/api/client/version");
    EXPECT_EQ(version_check_url("tarvel.net"), "https://tarvel.net/api/client/version");
    EXPECT_EQ(version_check_url("http://127.0.0.1:8000"),
              "http://127.0.0.1:8000/api/client/version");
}

TEST(LatestVersionTest, AsksWithTheVariantAndWithoutKeyAndReturnsTheBody) {
    auto service = testing::start_standin();
    service->set_latest_version("3.10.0", "https://tarvel.net/download");
    for (const std::string suffix : {"", "/", "//"}) {
        auto answer = get_latest_version(service->base_url() + suffix, "beta", 5.0);
        ASSERT_TRUE(answer.has_value()) << suffix;
        EXPECT_EQ(answer->value("latest_version", ""), "3.10.0");
        EXPECT_EQ(answer->value("download_url", ""), "https://tarvel.net/download");
    }
    const auto requests = service->requests_to("/api/client/version");
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, "/api/client/version");
        EXPECT_EQ(request.query_value("variant"), "beta");
        EXPECT_FALSE(request.header("X-API-Key").has_value());
    }
}

TEST(LatestVersionTest, OtherStatusesNonJsonAndNoServiceGiveNothing) {
    auto service = testing::start_standin();
    service->set_fault("/api/client/version", standin::Fault::answer(404));
    EXPECT_FALSE(get_latest_version(service->base_url(), "beta", 5.0).has_value());
    service->set_fault("/api/client/version", standin::Fault::answer(500));
    EXPECT_FALSE(get_latest_version(service->base_url(), "beta", 5.0).has_value());
    service->set_fault("/api/client/version", standin::Fault::text_body("<html>hello</html>"));
    EXPECT_FALSE(get_latest_version(service->base_url(), "beta", 5.0).has_value());

    const std::string gone = service->base_url();
    service->stop();
    EXPECT_FALSE(get_latest_version(gone, "beta", 5.0).has_value());
}

TEST(LatestVersionTest, AServiceThatNeverAnswersEndsAtTheTimeOut) {
    auto service = testing::start_standin();
    service->set_fault("*", standin::Fault::black_hole_fault());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(get_latest_version(service->base_url(), "beta", 0.5).has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

}  // namespace
}  // namespace tarvel::launcher
