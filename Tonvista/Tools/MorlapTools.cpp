/*
 * Runs the menu commands for processing, test signals and correlation against the owner's job.
 * Each sets the job's verbosity, checks what it needs, asks the user, and only then turns the
 * choice into a plan for ApplyMorlapPlan and RunEditJob. Test signals and correlation first ask
 * the job whether its progress memory is open; if it is not, they compute the waves here and add
 * them as new recordings. Backing out of a dialog starts no run and adds no recording.
 */
#include "Tools/MorlapTools.h"

#include "ChildTools/MorlapJob.h"
#include "Tools/CorrelationCommand.h"
#include "Tools/MorlapDlg.h"
#include "Tools/SineWaveDlg.h"
#include "Tools/TestSignalCommand.h"
#include "Tools/ToolText.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/Resource.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>

namespace Dialog {

namespace {

// Caption and verbosity as every tool command starts.
std::wstring StartTool(IMorlapToolOwner& owner, UINT captionId, const char* builtIn)
{
    // Set anew at each command, so a changed setting takes effect with the next one.
    owner.GetMorlapJob().verbose = owner.GetToolSettings().debugConsole;
    return LoadToolText(captionId, builtIn);
}

// Gives one result when s and p are the same recording and two otherwise, with the names
// BuildCorrelationJob chose. Samples that cannot be read, or a channel count other than 1 or 2,
// end it without a message; a failed calculation or a failed add shows one.
void CorrelateInProcess(IMorlapToolOwner& owner, const std::wstring& caption, std::uint64_t s, std::uint64_t p,
                        const CorrelationJob& names)
{
    WaveUtil::CWaveFileEx::ChannelList selected, partner;
    WAVEFORMATEX selectedFormat{}, partnerFormat{};
    if (!owner.GetDataSamples(s, selected, selectedFormat) || selected.empty() || selected.size() > 2)
        return;
    // A recording paired with itself needs its samples only once, so the partner is not read.
    if (s == p) {
        WaveUtil::CWaveFileEx result;
        if (!AutoCorrelateInProcess(std::move(selected), selectedFormat.nSamplesPerSec, result))
            owner.ShowToolMessage(20, caption);
        else if (!owner.AddDataFromMemory(result, names.firstName, true))
            owner.ShowToolMessage(21, caption);
        return;
    }
    if (!owner.GetDataSamples(p, partner, partnerFormat) || partner.empty() || partner.size() > 2)
        return;
    WaveUtil::CWaveFileEx first, second;
    if (!CrossCorrelateInProcess(std::move(selected), selectedFormat.nSamplesPerSec, std::move(partner),
                                 partnerFormat.nSamplesPerSec, first, second)) {
        owner.ShowToolMessage(22, caption);
        return;
    }
    // Only the second result is selected. If adding the first fails, the second is not tried, and
    // message 23 stands for either failure.
    if (!owner.AddDataFromMemory(first, names.firstName, false) ||
        !owner.AddDataFromMemory(second, names.secondName, true))
        owner.ShowToolMessage(23, caption);
}

} // namespace

void IMorlapToolOwner::ShowToolMessage(UINT messageId, const std::wstring& caption)
{
    std::string text;
    platform::LoadString(messageId, text);
    MessageBox(GetToolParent(), GenericUtility::Utf8ToWide(text), caption, MB_OK | MB_ICONEXCLAMATION);
}

void OnToolMorlap(IMorlapToolOwner& owner, CMorlapDlg& dialog)
{
    const std::wstring caption = StartTool(owner, 33403, "録音データ加工");
    CMorlapJob& job = owner.GetMorlapJob();
    // Comes before StopRecording, so a missing tool file leaves a running recording alone.
    // CheckToolFile has already told the user.
    if (!owner.CheckToolFile(job.GetToolPath(), caption))
        return;
    owner.StopRecording();
    // The dialog object belongs to the caller and may still hold rows from an earlier opening, so
    // the list is rebuilt each time.
    dialog.ClearRows();
    dialog.currentDataIndex = owner.GetSelectedDataIndex().value_or(static_cast<std::uint64_t>(-1));
    dialog.showSamples = owner.GetToolSettings().hiddenProfile;
    for (const ToolRecording& r : owner.GetRecordings())
        if (r.hasData)
            dialog.AddRow(r.dataIndex, r.name, r.format, r.rangeFrames);
    job.Reset(); // a cancelled dialog leaves an empty job
    // An accepted dialog whose plan has no steps is treated like a cancelled one.
    if (dialog.DoModal() != IDOK || dialog.GetPlan().steps.empty())
        return;
    ApplyMorlapPlan(dialog.GetPlan(), job);
    owner.RunEditJob(caption, dialog.outputName, {});
}

void OnToolSineWave(IMorlapToolOwner& owner, CSineWaveDlg& dialog)
{
    const std::wstring caption = StartTool(owner, 33402, "録音データ作成");
    CMorlapJob& job = owner.GetMorlapJob();
    job.Begin({});
    // Read once and kept, so the file check before the dialog and the route taken after it agree.
    // The in-process route does not need the tool file.
    const bool channel = job.IsProgressMemoryOpen();
    if (channel && !owner.CheckToolFile(job.GetToolPath(), caption))
        return;
    if (dialog.DoModal() != IDOK)
        return;
    if (channel) {
        // ApplyMorlapPlan calls Begin again, this time with the plan's own options.
        ApplyMorlapPlan(BuildTestSignalPlan(dialog.values), job);
        owner.RunEditJob(caption, dialog.name, {});
        return;
    }
    // Without Morlap only sines and chirps can be made: any other type
    // fails rather than coming out as a sine under its own name.
    WaveUtil::CWaveFileEx wave;
    if (!GenerateTestSignalInProcess(dialog.values, wave))
        owner.ShowToolMessage(24, caption);
    else if (!owner.AddDataFromMemory(wave, dialog.name, true))
        owner.ShowToolMessage(25, caption);
}

void OnToolCorrelation(IMorlapToolOwner& owner)
{
    const std::wstring caption = StartTool(owner, 33401, "相関関数");
    CMorlapJob& job = owner.GetMorlapJob();
    job.Begin({});
    const bool morlapWay = job.IsProgressMemoryOpen();
    if (morlapWay && !owner.CheckToolFile(job.GetToolPath(), caption))
        return;
    const std::optional<std::uint64_t> selected = owner.GetSelectedDataIndex();
    const std::vector<ToolRecording> recordings = owner.GetRecordings();
    // With nothing selected the test is false for every recording, so the search ends at end() and
    // the command stops there, as it does for a selected recording without data.
    const auto it = std::find_if(recordings.begin(), recordings.end(),
                                 [&](const ToolRecording& r) { return selected && r.dataIndex == *selected; });
    if (it == recordings.end() || !it->hasData)
        return;
    // Placed after the checks, so a command with nothing to correlate does not interrupt a
    // recording.
    owner.StopRecording();
    std::vector<CorrelationCandidate> candidates;
    // Recordings without data are passed on too, marked by their flag; CorrelationPartners gets
    // the flag and the sample rate of each to choose from.
    for (const ToolRecording& r : recordings)
        candidates.push_back({r.dataIndex, r.hasData, r.format.nSamplesPerSec});
    const std::uint64_t s = it->dataIndex;
    const std::optional<std::uint64_t> partner =
        owner.ChooseCorrelationPartner(caption, s, CorrelationPartners(candidates, it->format.nSamplesPerSec));
    if (!partner)
        return;
    // Built for both routes: the in-process one uses only its names, the other its plan as well.
    const CorrelationJob correlation = BuildCorrelationJob(s, *partner);
    if (!morlapWay) {
        CorrelateInProcess(owner, caption, s, *partner, correlation);
        return;
    }
    ApplyMorlapPlan(correlation.plan, job);
    owner.RunEditJob(caption, correlation.firstName, correlation.secondName);
}

} // namespace Dialog
