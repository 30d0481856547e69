#include "connect/workers/source_detection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "intake/simulator_data_source.h"
#include "support/stop_signal.h"
#include "support/testing/eventually.h"

namespace tarvel {
namespace {

using namespace std::chrono_literals;

bool eventually_finished(const SourceDetection& detection) {
    return testing::eventually([&] { return detection.finished(); });
}

TEST(SourceDetection, HandsBackTheSourceOrTheFactoryError) {
    auto made = std::make_shared<SimulatorDataSource>(DataSourceType::UDP, 0);
    SourceDetection found([made] { return made; });
    ASSERT_TRUE(eventually_finished(found));
    auto result = found.take_result();
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<SimulatorDataSource>>(result));
    EXPECT_EQ(std::get<std::shared_ptr<SimulatorDataSource>>(result), made);

    SourceDetection failed(
        []() -> std::shared_ptr<SimulatorDataSource> { throw std::runtime_error("no simulator"); });
    ASSERT_TRUE(eventually_finished(failed));
    EXPECT_EQ(std::get<std::string>(failed.take_result()), "no simulator");

    SourceDetection empty([] { return std::shared_ptr<SimulatorDataSource>(); });
    ASSERT_TRUE(eventually_finished(empty));
    EXPECT_TRUE(std::holds_alternative<std::string>(empty.take_result()));
}

TEST(SourceDetection, AnOwnerThatGoesDoesNotWaitForASearchInProgress) {
    auto release = std::make_shared<StopSignal>();
    auto ended = std::make_shared<StopSignal>();
    const auto before = std::chrono::steady_clock::now();
    {
        SourceDetection searching([release, ended] {
            release->wait_for(10.0);
            ended->set();
            return std::shared_ptr<SimulatorDataSource>();
        });
        EXPECT_FALSE(searching.finished());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    // The search ends on its own later, touching only what it holds itself.
    release->set();
    EXPECT_TRUE(ended->wait_for(5.0));
}

}  // namespace
}  // namespace tarvel
