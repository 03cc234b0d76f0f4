// The score functions that tell about a classic file. A slot that is not open is a failure, but
// still answers for the file it last held.
#pragma once

namespace vornic {

double m_sr(int number);
double m_chans(int number);
double m_class(int number);
double m_dur(int number);

// The peaks that the header records.
double m_peak(int number);
double m_left(int number);
double m_right(int number);

/// Prints the header on standard output.
double m_info(int number);

/// Prints it for the host.
double sfprint(int number);

}  // namespace vornic
