#include "tracker/recording_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvel::kestrow {
namespace {

TEST(CsvLine, QuotesOnlyFieldsThatNeedItAndEndsWithCrLf) {
    struct Case {
        std::vector<std::string> fields;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"a", "b c", ""}, "a,b c,\r\n"},
        {{"DLH, 4AB"}, "\"DLH, 4AB\"\r\n"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
        {{"two\nlines", "cr\r"}, "\"two\nlines\",\"cr\r\"\r\n"},
        {{"N/B", "ATC_EDDF", "Ⓣ"}, "N/B,ATC_EDDF,Ⓣ\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(csv_line(c.fields), c.line);
    }
}

TEST(RecordingStamp, LocalTimeWithoutSeparatorsButTheHyphen) {
    std::string stamp = recording_stamp(1'700'000'000.75);
    ASSERT_EQ(stamp.size(), 15u) << stamp;
    EXPECT_EQ(stamp[8], '-');
    EXPECT_EQ(stamp.find_first_not_of("0123456789-"), std::string::npos);
    EXPECT_EQ(recording_stamp(1'700'000'000.0), stamp) << "fractions of a second do not count";
}

}  // namespace
}  // namespace tarvel::kestrow
