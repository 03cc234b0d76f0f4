#pragma once

namespace vornic {

/// While one lives, this thread treats denormal numbers as zero. A dying reverb tail is made of
/// them, and they cost a hundred times as much as other numbers.
class FlushDenormals {
public:
    FlushDenormals() { setMode(_hostMode | kFlushBits); }
    ~FlushDenormals() { setMode(_hostMode); }
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

    /// Whether this thread treats denormals as zero now, on any processor we know.
    static bool active() { return (mode() & kFlushBits) != 0; }

private:
#if defined(__SSE__)
    using Mode = unsigned;
    static constexpr Mode kFlushBits = 0x8040;  // results to zero, and operands
    static Mode mode()
    {
        Mode mode;
        asm volatile("stmxcsr %0" : "=m"(mode));
        return mode;
    }
    static void setMode(Mode mode)
    {
        asm volatile("ldmxcsr %0" : : "m"(mode));
    }
#elif defined(__aarch64__)
    using Mode = unsigned long;
    static constexpr Mode kFlushBits = 1 << 24;
    static Mode mode()
    {
        Mode mode;
        asm volatile("mrs %0, fpcr" : "=r"(mode));
        return mode;
    }
    static void setMode(Mode mode)
    {
        asm volatile("msr fpcr, %0" : : "r"(mode));
    }
#else
    using Mode = int;
    static constexpr Mode kFlushBits = 0;
    static Mode mode()
    {
        return 0;
    }
    static void setMode(Mode) {}
#endif

    const Mode _hostMode = mode();
};

}  // namespace vornic
