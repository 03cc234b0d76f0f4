// P-fields and the older score functions carry a string as a number: its address. A score can make
// up any number, so the way back accepts only the address of a LiveString that still exists.
#pragma once

#include <vornic/vornic.h>

#include <string>
#include <string_view>

namespace vornic {

/// A string that may travel as a number for as long as it lives. It neither moves nor changes.
class VORNIC_API LiveString {
public:
    explicit LiveString(std::string_view text);
    ~LiveString();
    LiveString(const LiveString&) = delete;
    LiveString& operator=(const LiveString&) = delete;

    const char* c_str() const { return _text.c_str(); }
    std::string_view view() const { return _text; }

private:
    const std::string _text;
};

/// The number that stands for a string.
VORNIC_API double stringToNumber(const char* text);

/// The live string that a number stands for, or null. Any thread may ask; nothing is allocated.
VORNIC_API const char* numberToString(double number);

}  // namespace vornic
