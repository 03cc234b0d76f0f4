// Control-data files. An optional header of three 32-bit words (the magic "sarv", a format code and
// the number of values per second) is followed by the values, all in the writer's byte order.
#pragma once

#include "base/RefCounted.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace vornic {

/// A stream and its path. Like those of DataFile, the operations return 0, or -1 after an error
/// message.
class RawDataFile {
public:
    explicit RawDataFile(std::string path) : _path(std::move(path)) {}
    RawDataFile(const RawDataFile&) = delete;
    RawDataFile& operator=(const RawDataFile&) = delete;
    ~RawDataFile() { closeFile(); }

    int openFileRead() { return open("rb", "reading"); }

    /// Replaces an existing file only with `clobber`.
    int openFileWrite(bool clobber) { return open(clobber ? "wb" : "wbx", "writing"); }
    int closeFile();

protected:
    const char* path() const { return _path.c_str(); }

    FILE* _stream = nullptr;
    std::endian _order = std::endian::native;

private:
    int open(const char* mode, const char* purpose);

    const std::string _path;
};

/// Writes or reads one value per control period, skipping or repeating values to meet the file's
/// own rate. Open the file, then write or read its header, then the values.
class DataFile final : public RawDataFile {
public:
    enum Format : int { kDouble, kFloat, kInt64, kInt32, kInt16, kByte };

    DataFile(std::string path, int controlRate, double timeFactor = 1);

    /// "double", "float", "int64", "int32" or "int", "int16", "byte"; otherwise, or for null, -1.
    static int formatStringToCode(const char* name);

    /// `format` is a Format, and `fileRate` is above 0.
    int writeHeader(int fileRate, int format, bool swap);

    /// Returns the number of values in the file, or -1. The defaults describe a file that has no
    /// header; a rate of -1 is the control rate.
    int64_t readHeader(int defaultRate, int defaultFormat, bool defaultSwap);

    /// Integer formats truncate, and saturate. Several threads may write at once.
    int writeOne(double value);

    /// Past the end of the file, the last value.
    double readOne();

    /// Reads consecutive values, whatever the rates are.
    int readFile(std::span<double> destination);

    /// Moves by `seconds`, from the first value if `absolute`.
    int setSkipTime(double seconds, bool absolute);

private:
    bool readWord(int32_t& word);
    void readValue();
    int datumSize() const;

    /// How many values of the file fall into the next control period.
    int64_t valuesDue();

    const int _controlRate;
    const double _timeFactor;
    int _headerSize = 0;
    int32_t _format = kFloat, _fileRate = 0;
    double _increment = 1;  // control periods per value
    double _countdown = 1;
    std::mutex _countdownMutex;
    double _value = 0;
};

}  // namespace vornic
