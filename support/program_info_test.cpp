#include "support/program_info.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace tarvel {
namespace {

struct Args {
    explicit Args(std::vector<const char*> words) : words_(std::move(words)) {
        words_.insert(words_.begin(), "prog");
    }
    int argc() const { return static_cast<int>(words_.size()); }
    const char* const* argv() const { return words_.data(); }
    std::vector<const char*> words_;
};

const ProgramInfo INFO{"conmap", "The unified program.", {{"--tile-url URL", "Tiles from URL"}}};

TEST(ProgramInfoTest, AnswersVersionAndHelpAndLeavesOtherArgumentsAlone) {
    struct Case {
        std::vector<const char*> words;
        std::optional<int> code;
        std::string begins;
    };
    const std::vector<Case> cases = {
        {{"--version"}, 0, "conmap 3.2.0\n"},
        {{"-platform", "offscreen", "--version"}, 0, "conmap 3.2.0\n"},
        {{"--help"}, 0, "The unified program.\n\nUsage: conmap [OPTIONS]"},
        {{"-h"}, 0, "The unified program."},
        {{}, std::nullopt, ""},
        {{"-platform", "offscreen"}, std::nullopt, ""},
        {{"--versions"}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        Args args(c.words);
        std::ostringstream out;
        EXPECT_EQ(answer_help_or_version(args.argc(), args.argv(), INFO, out), c.code) << out.str();
        EXPECT_EQ(out.str().substr(0, c.begins.size()), c.begins);
    }
    Args help({"--help"});
    std::ostringstream out;
    answer_help_or_version(help.argc(), help.argv(), INFO, out);
    EXPECT_NE(out.str().find("  --tile-url URL    Tiles from URL"), std::string::npos) << out.str();
}

TEST(ProgramInfoTest, OptionValueTakesTheLastOfBothForms) {
    EXPECT_EQ(option_value(Args({}).argc(), Args({}).argv(), "tile-url"), std::nullopt);
    Args spaced({"--tile-url", "http://127.0.0.1:1/{z}/{x}/{y}.png"});
    EXPECT_EQ(option_value(spaced.argc(), spaced.argv(), "tile-url"),
              "http://127.0.0.1:1/{z}/{x}/{y}.png");
    Args both({"--tile-url=a", "--tile-url", "b", "--tile-urls=c"});
    EXPECT_EQ(option_value(both.argc(), both.argv(), "tile-url"), "b");
    Args dangling({"--tile-url"});
    EXPECT_EQ(option_value(dangling.argc(), dangling.argv(), "tile-url"), std::nullopt);
}

}  // namespace
}  // namespace tarvel
