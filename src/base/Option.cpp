#include "base/Option.h"

namespace vornic {

std::atomic<bool> Option::_audio = true, Option::_play = true, Option::_record, Option::_clobber;
std::atomic<bool> Option::_reportClipping = true, Option::_checkPeaks = true, Option::_exitOnError;
std::atomic<bool> Option::_bailOnError, Option::_autoLoad, Option::_fastUpdate;
std::atomic<bool> Option::_requireSampleRate = true;
std::atomic<int> Option::_bufferCount = 2, Option::_oscInPort = 7770, Option::_print = 1;
std::atomic<int> Option::_printListLimit = 16;
std::atomic<double> Option::_bufferFrames = 512, Option::_muteThreshold;

std::atomic<int> resetval = 1000;

void Option::init()
{
    _audio = _play = _reportClipping = _checkPeaks = _requireSampleRate = true;
    _record = _clobber = _exitOnError = _autoLoad = _fastUpdate = false;
    _bufferFrames = 512;
    _bufferCount = 2;
    _oscInPort = 7770;
    _print = 1;
    _printListLimit = 16;
    _muteThreshold = 0;
}

}  // namespace vornic
