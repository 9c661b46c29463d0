// The three menu commands that drive Morlap: WAV processing (33403), test
// signals (33402) and correlation (33401). Each fills the owner's job and
// hands it to the owner's runner; without a progress channel, test signals
// and correlation are made in the process.
#pragma once

#include "Tools/MorlapToolOwner.h"

namespace Dialog {

class CMorlapDlg;
class CSineWaveDlg;

void OnToolMorlap(IMorlapToolOwner& owner, CMorlapDlg& dialog);
void OnToolSineWave(IMorlapToolOwner& owner, CSineWaveDlg& dialog);
void OnToolCorrelation(IMorlapToolOwner& owner);

} // namespace Dialog
