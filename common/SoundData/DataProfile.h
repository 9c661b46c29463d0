// The per-recording display profile. A field at its unset value means that
// the settings apply.
#pragma once

namespace SoundData {

struct CDataProfile {
    int Interval = 0;                     // ms between analysis columns; 0 unset
    double BlockTime = -1.0;              // ms of an analysis block; negative unset
    double Overlap = -1.0;                // overlap ratio; negative unset
    int MinFrequency = 0;                 // Hz; the export counts 1 as 0 Hz; 0 unset
    int MaxFrequency = 0;                 // Hz; 0 unset
    double TimeGraphMaxValue = -1.0;      // negative unset
    double FrequencyGraphMinValue = -1.0; // negative unset
    double FrequencyGraphMaxValue = -1.0; // negative unset
    double SonographMinValue = -1.0;      // negative unset
    double SonographMaxValue = -1.0;      // negative unset

    void ResetProfile() { *this = CDataProfile{}; }
};

} // namespace SoundData
