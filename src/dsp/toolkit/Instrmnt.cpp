#include "dsp/toolkit/Instrmnt.h"

#include "base/messages.h"
#include "base/numeric.h"

namespace vornic::toolkit {

void Instrmnt::setFrequency(double)
{
    vornic_advise("Instrmnt", "virtual setFrequency function call!");
}

std::span<double> Instrmnt::tick(std::span<double> samples)
{
    for (double& sample : samples)
        sample = tick();
    return samples;
}

void Model::controlChange(int, double value)
{
    checkedFraction(value / 128, _name, "Control value less than zero!",
                    "Control value greater than 128.0!");
}

long Model::lengthFor(double lowestFrequency)
{
    return std::clamp(saturate(Toolkit::sampleRate() / lowestFrequency + 1), 1, kMaxAllocation);
}

double Model::checkedFraction(double value, const char* name, const char* tooLow,
                              const char* tooHigh)
{
    const double fraction = confine(value, 0, 1);
    if (fraction != value)
        vornic_advise(name, "%s", value > 1 ? tooHigh : tooLow);
    return fraction;
}

double Model::refuseFrequency(const char* setter, ReportOnce& once) const
{
    if (once.due())
        vornic_advise(_name, "%s parameter is less than or equal to zero!", setter);
    return kDefaultFrequency;
}

}  // namespace vornic::toolkit
