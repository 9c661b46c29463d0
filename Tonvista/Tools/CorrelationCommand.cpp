/*
 * Offers the recordings a selected one can be correlated with, and carries out the correlation
 * either as a command list with result names or directly on samples. CorrelationPartners does not
 * leave out the selected recording itself; choosing it makes BuildCorrelationJob plan an
 * autocorrelation. The in-process functions take their channels by value, let the DSP routines
 * overwrite them with the results and turn these into float waves.
 */
#include "Tools/CorrelationCommand.h"

#include "Tools/ToolText.h"

#include "common/DSP/Correlation.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/Numbers.h"
#include "platform/core/Resource.h"
#include "platform/ui/Window.h"

namespace Dialog {

namespace {

// The second number is passed even when the text has a single conversion; C formatting ignores
// surplus arguments.
std::wstring Name(UINT id, const char* conversions, const char* builtIn, int a, int b = 0)
{
    return GenericUtility::Utf8ToWide(platform::FormatC(LoadToolFormat(id, conversions, builtIn).c_str(), a, b));
}

} // namespace

std::vector<std::uint64_t> CorrelationPartners(const std::vector<CorrelationCandidate>& recordings,
                                               std::uint32_t selectedRate)
{
    std::vector<std::uint64_t> partners;
    for (const CorrelationCandidate& r : recordings)
        if (r.hasData && r.sampleRate == selectedRate)
            partners.push_back(r.dataIndex);
    return partners;
}

CorrelationJob BuildCorrelationJob(std::uint64_t selected, std::uint64_t partner)
{
    const int s = static_cast<int>(selected), p = static_cast<int>(partner);
    CorrelationJob job;
    if (selected == partner) {
        job.plan.Input(selected);
        job.plan.Bare("AutoCorrelation");
        job.plan.Output(1, true);
        job.firstName = Name(127, "d", "<自己相関関数 %d>", s);
        return job;
    }
    // The selected recording lies on top of its partner.
    job.plan.Input(partner);
    // For selected 3 and partner 5 the inputs are 5, then 3, and the built-in names are "<相互相関関数
    // 3+5>" and "<相互相関関数 3-5>". Swapping the inputs would no longer match these names.
    job.plan.Input(selected);
    job.plan.Bare("CrossCorrelation");
    job.plan.Output(1, true);
    // Takes the first result off once it is written, so that the second output reaches the one
    // below.
    job.plan.Bare("Pop");
    job.plan.Output(2, true);
    job.firstName = Name(128, "dd", "<相互相関関数 %d+%d>", s, p);
    job.secondName = Name(129, "dd", "<相互相関関数 %d-%d>", s, p);
    return job;
}

bool AutoCorrelateInProcess(WaveUtil::CWaveFileEx::ChannelList channels, std::uint32_t rate,
                            WaveUtil::CWaveFileEx& result)
{
    if (channels.empty() || channels.size() > 2)
        return false;
    for (auto& channel : channels)
        DSP::AutoCorrelation(channel, channel.size());
    return result.SetFloatChannels(channels, rate);
}

bool CrossCorrelateInProcess(WaveUtil::CWaveFileEx::ChannelList selected, std::uint32_t selectedRate,
                             WaveUtil::CWaveFileEx::ChannelList partner, std::uint32_t partnerRate,
                             WaveUtil::CWaveFileEx& first, WaveUtil::CWaveFileEx& second)
{
    const auto valid = [](const WaveUtil::CWaveFileEx::ChannelList& c) { return !c.empty() && c.size() <= 2; };
    if (!valid(selected) || !valid(partner))
        return false;
    // After these two steps both sides have the same number of channels, which the loop below
    // needs, as it counts by the selected side and indexes the partner with the same k.
    if (selected.size() == 1 && partner.size() == 2)
        selected.push_back(selected[0]);
    if (partner.size() == 1 && selected.size() == 2)
        partner.push_back(partner[0]);
    // Each call replaces the selected channel with the first result and the partner channel with
    // the second, which is why the two lists are stored as the results afterwards.
    for (std::size_t k = 0; k < selected.size(); ++k)
        DSP::CrossCorrelation(selected[k], partner[k], selected[k].size(), partner[k].size());
    // When the first wave fails the second is not attempted; when only the second fails, first has
    // already been filled although the result is false.
    return first.SetFloatChannels(selected, selectedRate) && second.SetFloatChannels(partner, partnerRate);
}

} // namespace Dialog
