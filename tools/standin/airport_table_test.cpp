#include "tools/standin/airport_table.h"

#include <gtest/gtest.h>

#include "support/testing/temp_dir.h"

namespace tarvel::standin {
namespace {

TEST(AirportTableTest, ShippedTableHasTheFieldElevations) {
    AirportTable table = AirportTable::shipped();
    EXPECT_GE(table.size(), 300u);
    struct Case {
        const char* code;
        int elevation_ft;
    };
    const Case cases[] = {
        {"LOWG", 1115}, {"EDDF", 364},  {"EGLL", 83},   {"KJFK", 13},   {"KLAX", 125},
        {"LSZH", 1416}, {"LOWW", 600},  {"EDDM", 1487}, {"KDEN", 5431}, {"SLLP", 13355},
        {"LOWI", 1907}, {"LSGG", 1411}, {"RJTT", 35},   {"YSSY", 21},   {"SBGR", 2459},
        {"FAOR", 5558}, {"OMDB", 62},   {"VHHH", 28},   {"KASE", 7820}, {"EHAM", -11},
    };
    for (const Case& c : cases) {
        const Airport* airport = table.find(c.code);
        ASSERT_NE(airport, nullptr) << c.code;
        EXPECT_EQ(airport->elevation_ft, c.elevation_ft) << c.code;
    }
    const Airport* graz = table.find(" lowg ");
    ASSERT_NE(graz, nullptr) << "codes match in any case";
    EXPECT_EQ(graz->icao_code, "LOWG");
    EXPECT_NEAR(graz->latitude, 46.99, 0.01);
    EXPECT_NEAR(graz->longitude, 15.44, 0.01);
    EXPECT_EQ(table.find("ZZZZ"), nullptr);
}

TEST(AirportTableTest, LoadsAFileWithCommentsAndQuotedFields) {
    testing::TempDir dir;
    auto file =
        dir.write("airports.csv",
                  "# test airports\r\n"
                  "icao_code,iata_code,name,city,country,latitude,longitude,"
                  "elevation_ft\r\n"
                  "\r\n"
                  "XXAA,,\"Field \"\"North\"\", Main\",Town,Nowhere,10.5,-20.25,1234.6\r\n");
    AirportTable table = AirportTable::load(file);
    ASSERT_EQ(table.size(), 1u);
    const Airport* airport = table.find("xxaa");
    ASSERT_NE(airport, nullptr);
    EXPECT_EQ(airport->name, "Field \"North\", Main");
    EXPECT_DOUBLE_EQ(airport->longitude, -20.25);
    EXPECT_EQ(airport->elevation_ft, 1235);
}

TEST(AirportTableTest, FaultyTablesNameTheirLine) {
    const std::string header =
        "icao_code,iata_code,name,city,country,latitude,longitude,elevation_ft\n";
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"no header", "XXAA,,A,B,C,1,2,3\n", "line 1"},
        {"too few fields", header + "XXAA,,A,B,C,1,2\n", "line 2"},
        {"unclosed quote", header + "XXAA,,\"A,B,C,1,2,3\n", "line 2"},
        {"latitude out of range", header + "XXAA,,A,B,C,91,2,3\n", "line 2"},
        {"elevation not a number", header + "XXAA,,A,B,C,1,2,high\n", "line 2"},
        {"empty", "", "no airport table header"},
    };
    for (const Case& c : cases) {
        try {
            AirportTable::parse(c.text, "test.csv");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
    EXPECT_THROW(AirportTable::load("/nonexistent/airports.csv"), std::runtime_error);
}

}  // namespace
}  // namespace tarvel::standin
