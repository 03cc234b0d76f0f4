#include "fields/DataFile.h"

#include "base/messages.h"
#include "base/numeric.h"
#include "sfile/byteOrder.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace vornic {
namespace {

constexpr int32_t kMagic = 's' << 24 | 'a' << 16 | 'r' << 8 | 'v';
constexpr int kHeaderSize = 3 * sizeof(int32_t);
constexpr std::endian kNative = std::endian::native;
constexpr std::endian kSwapped = kNative == kLittleEndian ? kBigEndian : kLittleEndian;

/// Room for one value of any format.
using Datum = std::array<char, sizeof(double)>;

struct NumberFormat {
    const char *name, *description;
    int size;
    void (*encode)(double value, Datum&, std::endian);
    double (*decode)(const Datum&, std::endian);
};

template <class T>
constexpr NumberFormat formatOf(const char* name, const char* description)
{
    const auto encode = [](double value, Datum& datum, std::endian order) {
        if constexpr (std::integral<T>)
            storeNumber<T>(datum.data(), saturate<T>(value), order);
        else
            storeNumber<T>(datum.data(), static_cast<T>(value), order);
    };
    const auto decode = [](const Datum& datum, std::endian order) {
        return static_cast<double>(loadNumber<T>(datum.data(), order));
    };
    return {name, description, sizeof(T), encode, decode};
}

/// In the order of DataFile::Format.
constexpr std::array kFormats = {
    formatOf<double>("double", "doubles"),
    formatOf<float>("float", "floats"),
    formatOf<int64_t>("int64", "64-bit signed integers"),
    formatOf<int32_t>("int32", "32-bit signed integers"),
    formatOf<int16_t>("int16", "16-bit signed integers"),
    formatOf<int8_t>("byte", "8-bit signed bytes"),
};

}  // namespace

int RawDataFile::open(const char* mode, const char* purpose)
{
    closeFile();
    _stream = std::fopen(path(), mode);
    if (_stream)
        return 0;
    rterror(nullptr, "Can't open data file \"%s\" for %s: %s\n", path(), purpose, strerror(errno));
    return -1;
}

int RawDataFile::closeFile()
{
    if (!_stream || std::fclose(std::exchange(_stream, nullptr)) == 0)
        return 0;
    rterror(nullptr, "Error closing data file \"%s\": %s\n", path(), strerror(errno));
    return -1;
}

DataFile::DataFile(std::string path, int controlRate, double timeFactor)
    : RawDataFile(std::move(path)), _controlRate(controlRate), _timeFactor(timeFactor)
{
}

int DataFile::formatStringToCode(const char* name)
{
    const std::string_view wanted = name ? name : "";
    for (int code = 0; code < std::ssize(kFormats); ++code)
        if (wanted == kFormats[code].name)
            return code;
    return wanted == "int" ? kInt32 : -1;
}

int DataFile::datumSize() const
{
    return kFormats[_format].size;
}

int DataFile::writeHeader(int fileRate, int format, bool swap)
{
    _format = format;
    _fileRate = fileRate;
    _increment = static_cast<double>(_controlRate) / fileRate / _timeFactor;
    _order = swap ? kSwapped : kNative;
    for (int32_t word : {kMagic, _format, _fileRate}) {
        word = inByteOrder(word, _order);
        if (std::fwrite(&word, sizeof word, 1, _stream) != 1) {
            rterror(nullptr, "Error writing header for data file \"%s\"\n", path());
            return -1;
        }
    }
    _headerSize = kHeaderSize;
    return 0;
}

bool DataFile::readWord(int32_t& word)
{
    if (std::fread(&word, sizeof word, 1, _stream) == 1) {
        word = inByteOrder(word, _order);
        return true;
    }
    if (std::ferror(_stream))
        rterror(nullptr, "Read error for data file \"%s\"\n", path());
    else
        vornic_warn(nullptr, "There's hardly anything in data file \"%s\"!\n", path());
    return false;
}

int64_t DataFile::readHeader(int defaultRate, int defaultFormat, bool defaultSwap)
{
    const int64_t length = fseeko(_stream, 0, SEEK_END) == 0 ? ftello(_stream) : -1;
    if (length < 0) {
        rterror(nullptr, "Seek error for data file \"%s\": %s\n", path(), strerror(errno));
        return -1;
    }
    std::rewind(_stream);

    int32_t magic = 0, format = defaultFormat;
    int32_t rate = defaultRate == -1 ? _controlRate : defaultRate;
    _order = kNative;
    if (!readWord(magic))
        return -1;
    const bool hasHeader = magic == kMagic || inByteOrder(magic, kSwapped) == kMagic;
    const bool swap = hasHeader ? magic != kMagic : defaultSwap;
    _order = swap ? kSwapped : kNative;
    if (hasHeader && !(readWord(format) && readWord(rate)))
        return -1;
    if (format < 0 || format >= std::ssize(kFormats) || rate <= 0) {
        rterror(nullptr, "Invalid header in data file \"%s\"\n", path());
        return -1;
    }
    if (!hasHeader) {
        vornic_advise(
            nullptr, "No header for data file \"%s\";\nassuming %s at %d per second, %s.\n", path(),
            kFormats[format].description, rate, swap ? "with byte-swapping" : "no byte-swapping");
        std::rewind(_stream);
    }
    _headerSize = hasHeader ? kHeaderSize : 0;
    _format = format;
    _fileRate = rate;
    _increment = static_cast<double>(_controlRate) / rate * _timeFactor;
    return (length - _headerSize) / datumSize();
}

int64_t DataFile::valuesDue()
{
    std::scoped_lock lock(_countdownMutex);
    int64_t count = 0;
    for (_countdown -= 1; _countdown <= 0; _countdown += _increment)
        ++count;
    return count;
}

int DataFile::writeOne(double value)
{
    Datum datum;
    kFormats[_format].encode(value, datum, _order);
    for (int64_t left = valuesDue(); left > 0; --left) {
        if (std::fwrite(datum.data(), datumSize(), 1, _stream) != 1) {
            rterror(nullptr, "Error writing data file \"%s\"\n", path());
            return -1;
        }
    }
    return 0;
}

void DataFile::readValue()
{
    Datum datum;
    if (std::fread(datum.data(), datumSize(), 1, _stream) == 1)
        _value = kFormats[_format].decode(datum, _order);
}

double DataFile::readOne()
{
    for (int64_t left = valuesDue(); left > 0; --left)
        readValue();
    return _value;
}

int DataFile::readFile(std::span<double> destination)
{
    _increment = 1;
    for (double& value : destination) {
        readValue();
        value = _value;
    }
    return 0;
}

int DataFile::setSkipTime(double seconds, bool absolute)
{
    if (seconds == 0)
        return 0;
    const double bytes = std::trunc(_fileRate * seconds + 0.5) * datumSize();
    const auto offset = saturate<off_t>(absolute ? bytes + _headerSize : bytes);
    if (fseeko(_stream, offset, absolute ? SEEK_SET : SEEK_CUR) == 0)
        return 0;
    rterror(nullptr, "Invalid seek into data file \"%s\": %s\n", path(), strerror(errno));
    return -1;
}

}  // namespace vornic
