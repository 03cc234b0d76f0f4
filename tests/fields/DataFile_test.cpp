/*
 * Writes small data files through DataFile, checks their bytes and reads them back through the
 * same class. The write and read helpers share one file name, so each write must replace what the
 * one before it left. A file opens with 12 bytes, a four-letter mark, a format code and a rate,
 * and its values follow.
 */
#include "fields/DataFile.h"

#include "base/Option.h"
#include "base/messages.h"
#include "fields/fixtures.h"
#include "support/TempDir.h"

namespace vornic::test {
namespace {

using namespace std::string_literals;
using testing::HasSubstr;

class DataFileTest : public testing::Test {
protected:
    DataFileTest() { Option::_print = kPrintAdvice; }

    static void write(const char* format, bool swap, const Array& values, int rate = 100)
    {
        DataFile file("data", rate);
        ASSERT_EQ(file.openFileWrite(true), 0);
        ASSERT_EQ(file.writeHeader(rate, DataFile::formatStringToCode(format), swap), 0);
        for (double value : values)
            ASSERT_EQ(file.writeOne(value), 0);
    }

    static Array read(int defaultFormat = DataFile::kFloat)
    {
        DataFile file("data", 1000);
        EXPECT_EQ(file.openFileRead(), 0);
        // The clamp keeps a negative result from turning into a huge array size, so a refused
        // header reads as an empty array.
        Array values(std::max<int64_t>(file.readHeader(-1, defaultFormat, false), 0));
        file.readFile(values);
        return values;
    }

    static std::string firstMessage()
    {
        const char* text = takeMessages();
        return text ? text : "";
    }

    TempDir _dir;
};

TEST_F(DataFileTest, WritesEitherByteOrder)
{
    // 258 is 0x0102, so its two bytes differ and show their order.
    write("int16", false, {258});
    EXPECT_EQ(readFile("data"), "vras\4\0\0\0\x64\0\0\0\2\1"s);
    write("int16", true, {258});
    EXPECT_EQ(readFile("data"), "sarv\0\0\0\4\0\0\0\x64\1\2"s);
}

TEST_F(DataFileTest, FormatsTruncateAndSaturate)
{
    // -2.7 goes toward zero, to -2 and not -3. The largest int64, 2^63 - 1, has no exact double,
    // so 1e30 comes back as 2^63.
    const std::pair<const char*, Array> cases[] = {
        {"double", {-2.7, 1e30}},  {"float", {-2.7f, 1e30f}}, {"int64", {-2, 0x1p63}},
        {"int", {-2, 2147483647}}, {"int16", {-2, 32767}},    {"byte", {-2, 127}},
    };
    for (const auto& [format, expected] : cases) {
        for (bool swap : {false, true}) {
            write(format, swap, {-2.7, 1e30});
            EXPECT_EQ(read(), expected) << format;
        }
    }
}

TEST_F(DataFileTest, ReadsBareValues)
{
    writeFile("data", "\1\0\2\0\3"s);
    EXPECT_EQ(read(DataFile::kInt16), (Array{1, 2}));
    EXPECT_THAT(firstMessage(),
                HasSubstr("assuming 16-bit signed integers at 1000 per second, no"));
}

TEST_F(DataFileTest, RefusesBrokenHeaders)
{
    // In turn: format code 6, a rate of 0, an end after 8 of the 12 header bytes, and an end
    // inside the mark.
    const std::pair<std::string, const char*> cases[] = {
        {"vras\6\0\0\0\1\0\0\0abcd"s, "Invalid header"},
        {"vras\1\0\0\0\0\0\0\0abcd"s, "Invalid header"},
        {"vras\1\0\0\0"s, "hardly anything"},
        {"vr", "hardly anything"},
    };
    for (const auto& [bytes, message] : cases) {
        writeFile("data", bytes);
        EXPECT_EQ(read(), Array{});
        EXPECT_THAT(firstMessage(), HasSubstr(message));
    }
}

TEST_F(DataFileTest, ReadsAtTheControlRateFromASkipTime)
{
    write("float", false, {1, 2, 3, 4}, 10);
    DataFile file("data", 20);
    file.openFileRead();
    file.readHeader(-1, DataFile::kFloat, false);
    ASSERT_EQ(file.setSkipTime(0.2, true), 0);
    // At 20 reads a second each value of a file made at 10 a second lasts two reads. The skip of
    // 0.2 s passes two values, and the fifth read holds the last one.
    for (double expected : {3, 3, 4, 4, 4})
        EXPECT_EQ(file.readOne(), expected);
    EXPECT_EQ(file.setSkipTime(-9, false), -1);
}

}  // namespace
}  // namespace vornic::test
