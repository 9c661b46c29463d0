// What the shown data keeps of its own display: the value ranges of the
// graphs (negative: follow the settings) and the frequency span (0: not set).
// Stands in for the data profile the recordings will carry.
#pragma once

namespace Dialog {

struct DisplayProfile {
    double timeGraphMaxValue = -1;
    double frequencyGraphMinValue = -1;
    double frequencyGraphMaxValue = -1;
    double sonographMinValue = -1;
    double sonographMaxValue = -1;
    int minFrequency = 0;
    int maxFrequency = 0;
};

} // namespace Dialog
